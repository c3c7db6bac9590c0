// A scene's navigation grid: walkable nodes on a square lattice in x and z, each at the ground
// height found under its lattice point by vertical rays against the scene's shapes, linked to up
// to eight neighbours, indexed by lattice column and grouped into connected clusters. The grid is
// built by Add and Remesh, kept in the scene file's navigation section, and answers the node
// queries of the path finder, the navigation controllers and the scripts.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Object;
class RecordReader;
class Scene;

class SceneNavigationManager {
public:
    static constexpr u32 kNoNode = 0xFFFFFFFFu;
    static constexpr u32 kNoCluster = 0xFFFFFFFFu;
    static constexpr u32 kLinkCount = 8;
    // The navigation section version written.
    static constexpr u8 kSectionVersion = 6;
    // A shape whose lattice would hold more points than this adds no node.
    static constexpr u32 kMaxLatticePointsPerShape = 4194304;

    enum NodeFlags : u16 { kNodeBorder = 0x0001, kNodeInUse = 0x0100, kNodeDisabled = 0x0200 };

    // Links 0 to 3 are the axis neighbours at z - p, z + p, x + p, x - p; 4 to 7 the diagonals
    // at (x + p, z - p), (x + p, z + p), (x - p, z - p), (x - p, z + p).
    struct Node {
        u16 iFlags;
        // Bit 0: selected (RemoveSelection).
        u8 iSelection;
        // The path finder's generation mark and working values.
        u8 iSearchMark;
        u32 iCluster;
        float fTotalCost;
        float fPathCost;
        float fEstimate;
        Node* pParent;
        Vector3 vPosition;
        u32 aLinks[kLinkCount];
    };
    // One lattice column: its x, its first node and how many nodes follow it in the column.
    struct NodeLookupInfo {
        float fX;
        u32 iFirstNode;
        u32 iNodeCount;
    };
    // One connected group of nodes, in flood order.
    struct NodeClusterInfo {
        Array<u32, Memory::kCategoryNavigation> aNodes;
    };

    SceneNavigationManager();
    ~SceneNavigationManager();
    SceneNavigationManager(const SceneNavigationManager&) = delete;
    SceneNavigationManager& operator=(const SceneNavigationManager&) = delete;

    void SetScene(Scene* scene) { pScene = scene; }
    Scene* GetScene() const { return pScene; }
    // Empties nodes, lookup table, clusters and the open list; the search marks back to 2 and 3.
    void Clear();

    // Samples every shape of the list (other objects are skipped) and remeshes; false, nothing
    // changed, when none was a shape.
    bool Add(Array<Object*, 0>& objects);
    bool Add(Object* object);
    // Removes the nodes whose vertical ray hits the shape, then remeshes; false for a non-shape.
    bool Remove(Object* object);
    // Removes the selected nodes, then remeshes.
    bool RemoveSelection();
    // A new spacing empties the grid. A spacing that is not positive and finite is refused.
    void SetPrecision(float precision);
    float GetPrecision() const { return fPrecision; }
    // Sorts, cleans, links, finds the borders, builds the lookup and cluster tables and checks the
    // links, logging and timing each phase.
    void Remesh();
    // Empty links and links to no node are emptied, and those nodes get their border bit again.
    // False when a link named no node.
    bool CheckIntegrity(bool repair);
    bool BuildLODs() { return true; }

    // Node queries: an index, or kNoNode. Disabled nodes are never the nearest, but may be drawn
    // at random.
    u32 FindNearestNode(const Vector3& point) const;
    u32 FindNearestNodeUsingLookupTable(const Vector3& point) const;
    u32 FindNearestNodeUsingBruteForce(const Vector3& point) const;
    u32 FindNearestNodeInCluster(const Vector3& point, u32 cluster) const;
    u32 FindRandomNode() const;
    u32 FindRandomNodeInCluster(u32 cluster) const;
    // The nearest point of the nearest node or of a link leaving it; false without a node.
    bool FindNearestPoint(const Vector3& point, Vector3& nearest);
    // The normal of the ground at a node from its axis neighbours; the index must be valid.
    Vector3 GetNodeNormalVector(u32 node);
    bool LaunchRay(const Ray3&) const { return false; }
    // Bytes of the node array and the lookup table.
    u32 ComputeSystemMemoryUsed() const;
    // Sets or clears the disabled bit of every node inside the box (faces included).
    void EnableNodesInBox(const Box& box, bool enable);

    u32 GetNodeCount() const { return aNodes.GetCount(); }
    Node& GetNodeAt(u32 index) { return aNodes[index]; }
    const Node& GetNodeAt(u32 index) const { return aNodes[index]; }
    u32 GetLookupInfoCount() const { return aLookupTable.GetCount(); }
    const NodeLookupInfo& GetLookupInfoAt(u32 index) const { return aLookupTable[index]; }
    u32 GetClusterCount() const { return aClusterTable.GetCount(); }
    const NodeClusterInfo& GetClusterAt(u32 index) const { return aClusterTable[index]; }

    // The navigation section's contents (the scene file opens and closes the section). Load reads
    // versions 0 to 6 (a later one as 6) and always gives true; every node starts enabled and free.
    bool Load(File& file);
    bool Save(File& file);
    void Copy(const SceneNavigationManager* other);

    // A* from start to goal, both nodes of the grid: on success the path's node indices are
    // appended goal first, start last (nothing when start is the goal). Disabled nodes and nodes
    // in use other than the goal are not entered. False, the path untouched, when no path exists.
    bool FindPath(u32 start, u32 goal, Array<u32, Memory::kCategoryNavigation>& path);

private:
    typedef Array<Node, Memory::kCategoryNavigation> NodeArray;

    static int NodeSortFunc(const void* a, const void* b, void* epsilon);
    void SampleShape(Object* object);
    void CleanNodes();
    void BuildConnectedNodes();
    void FindBorderNodes();
    void BuildLookupTable();
    void BuildClusterTable();
    void BuildClusterTableRecursive(Node* node, Array<u32, Memory::kCategoryNavigation>& list);
    void SetBorderFlag(Node& node) const;
    void RemoveNodesWhere(bool (*remove)(const Node&, const void*), const void* context);
    // Load's parts: false when the stored tables cannot be trusted and must be rebuilt.
    void LoadNodes(RecordReader& reader, u8 version);
    bool LoadLookupTable(RecordReader& reader);
    bool LoadClusterTable(RecordReader& reader);
    bool IsLookupTableValid() const;
    u32 FindNearestInList(const Vector3& point, const u32* indices, u32 count) const;
    void ClearSearchState();
    // The path finder's steps: a new pair of generation marks, and the open heap's moves.
    void StartSearchGeneration();
    void HeapRise(u32 index, bool equalRises);
    void HeapSink(u32 index);
    Node* HeapPopRoot();

    Scene* pScene;
    NodeArray aNodes;
    Array<NodeLookupInfo, Memory::kCategoryNavigation> aLookupTable;
    Array<NodeClusterInfo, Memory::kCategoryNavigation> aClusterTable;
    float fPrecision;
    // The path finder's open heap and generation marks, kept between searches.
    Array<Node*, Memory::kCategoryNavigation> aOpenList;
    u8 iOpenMark;
    u8 iClosedMark;
    // The lattice tolerance of the last remesh (a quarter of the spacing).
    float fEpsilon;
};

}  // namespace EngineCore
}  // namespace Velmora
