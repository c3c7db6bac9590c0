#!/usr/bin/env python3
"""Writes GFXMeshGenerator_CameraGizmoTables.cpp: the camera model that the mesh generator's
camera gizmo is built from.

The model is a body box (each face cut into 2 x 2 squares) with a lens along -z: a lathe of seven
rings of 23 points closed by a disk at each end. Every triangle is wound counter-clockwise seen
from outside, the engine's front face, and carries the flat normal of its facet.

Run it from this folder:  python3 make_camera_gizmo_tables.py
"""
import math
import os

BODY_MIN = (-0.1, -0.15, -0.1)
BODY_MAX = (0.1, 0.15, 0.25)
# The lens profile from the body towards the front: (radius, z).
LENS_PROFILE = [(0.07, -0.1), (0.07, -0.15), (0.08, -0.16), (0.08, -0.2), (0.07, -0.21), (0.09, -0.28), (0.09, -0.3)]
LENS_SEGMENTS = 23


class Tables:
    def __init__(self):
        self.positions, self.normals, self.texcoords, self.triangles = [], [], [], []
        self._index = ({}, {}, {})

    def _add(self, table, kind, value):
        key = tuple(round(c, 6) for c in value)
        found = self._index[kind].get(key)
        if found is None:
            found = len(table)
            table.append(key)
            self._index[kind][key] = found
        return found

    def triangle(self, corners, normal):
        """corners: three (position, texcoord); wound to face along normal."""
        p = [c[0] for c in corners]
        e1 = [p[1][k] - p[0][k] for k in range(3)]
        e2 = [p[2][k] - p[1][k] for k in range(3)]
        cross = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        if sum(cross[k] * normal[k] for k in range(3)) < 0:
            corners = [corners[0], corners[2], corners[1]]
        n = self._add(self.normals, 1, normal)
        record = [self._add(self.positions, 0, c[0]) for c in corners]
        record += [n, n, n]
        record += [self._add(self.texcoords, 2, c[1]) for c in corners]
        self.triangles.append(record)


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def body(tables):
    for axis in range(3):
        a, b = [k for k in range(3) if k != axis]
        for side in (0, 1):
            normal = [0.0, 0.0, 0.0]
            normal[axis] = 1.0 if side else -1.0

            def point(i, j):
                p = [0.0, 0.0, 0.0]
                p[axis] = BODY_MAX[axis] if side else BODY_MIN[axis]
                p[a] = BODY_MIN[a] + (BODY_MAX[a] - BODY_MIN[a]) * i / 2
                p[b] = BODY_MIN[b] + (BODY_MAX[b] - BODY_MIN[b]) * j / 2
                return (tuple(p), (i / 2, j / 2))

            for i in range(2):
                for j in range(2):
                    tables.triangle([point(i, j), point(i + 1, j), point(i + 1, j + 1)], normal)
                    tables.triangle([point(i, j), point(i + 1, j + 1), point(i, j + 1)], normal)


def lens(tables):
    rings = len(LENS_PROFILE)
    step = 2 * math.pi / LENS_SEGMENTS

    def ring_point(ring, j):
        r, z = LENS_PROFILE[ring]
        angle = (j % LENS_SEGMENTS) * step
        return (r * math.cos(angle), r * math.sin(angle), z)

    for ring in range(rings - 1):
        (r0, z0), (r1, z1) = LENS_PROFILE[ring], LENS_PROFILE[ring + 1]
        # Perpendicular to the profile segment, away from the axis.
        nr, nz = -(z1 - z0), (r1 - r0)
        for j in range(LENS_SEGMENTS):
            middle = (j + 0.5) * step
            normal = normalised((nr * math.cos(middle), nr * math.sin(middle), nz))
            corner = lambda rr, jj: (ring_point(rr, jj), (jj / LENS_SEGMENTS, rr / (rings - 1)))
            tables.triangle([corner(ring, j), corner(ring, j + 1), corner(ring + 1, j + 1)], normal)
            tables.triangle([corner(ring, j), corner(ring + 1, j + 1), corner(ring + 1, j)], normal)

    for ring, normal in ((0, (0.0, 0.0, 1.0)), (rings - 1, (0.0, 0.0, -1.0))):
        centre = ((0.0, 0.0, LENS_PROFILE[ring][1]), (0.5, 0.5))
        for j in range(LENS_SEGMENTS):
            def rim(jj):
                angle = (jj % LENS_SEGMENTS) * step
                return (ring_point(ring, jj), (0.5 + 0.5 * math.cos(angle), 0.5 + 0.5 * math.sin(angle)))
            tables.triangle([centre, rim(j), rim(j + 1)], normal)


def number(value):
    text = repr(float(value))
    if text == "-0.0":
        text = "0.0"
    return text + "f"


def main():
    tables = Tables()
    body(tables)
    lens(tables)
    assert len(tables.triangles) == 370, len(tables.triangles)
    for table in (tables.positions, tables.normals, tables.texcoords):
        assert len(table) <= 256

    lines = [
        "// The camera gizmo's model: a body box and a lens, as positions, normals, texture coordinates and",
        "// one record per triangle. Written by make_camera_gizmo_tables.py beside it; do not edit.",
        '#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"',
        "",
        "namespace Velmora {",
        "namespace EngineCore {",
        "",
    ]

    def table(declaration, rows):
        lines.append(declaration + " = {")
        for row in rows:
            lines.append("    {" + ", ".join(row) + "},")
        lines.append("};")
        lines.append("")

    # The header declares the sizes; a model of other sizes must not compile.
    for name, size in (("Position", len(tables.positions)), ("Normal", len(tables.normals)),
                       ("TexCoord", len(tables.texcoords)), ("Triangle", len(tables.triangles))):
        lines.append('static_assert(GFXMeshGenerator::kCameraGizmo%sCount == %d, "camera model %s count");'
                     % (name, size, name.lower()))
    lines.append("")
    table("const float GFXMeshGenerator::aCameraGizmoPositions[kCameraGizmoPositionCount][3]",
          [[number(c) for c in p] for p in tables.positions])
    table("const float GFXMeshGenerator::aCameraGizmoNormals[kCameraGizmoNormalCount][3]",
          [[number(c) for c in n] for n in tables.normals])
    table("const float GFXMeshGenerator::aCameraGizmoTexCoords[kCameraGizmoTexCoordCount][2]",
          [[number(c) for c in t] for t in tables.texcoords])
    table("const u8 GFXMeshGenerator::aCameraGizmoTriangles[kCameraGizmoTriangleCount][9]",
          [[str(i) for i in record] for record in tables.triangles])
    lines += ["}  // namespace EngineCore", "}  // namespace Velmora", ""]

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "GFXMeshGenerator_CameraGizmoTables.cpp"), "w") as out:
        out.write("\n".join(lines))
    print("positions %d, normals %d, texture coordinates %d, triangles %d"
          % (len(tables.positions), len(tables.normals), len(tables.texcoords), len(tables.triangles)))


if __name__ == "__main__":
    main()
