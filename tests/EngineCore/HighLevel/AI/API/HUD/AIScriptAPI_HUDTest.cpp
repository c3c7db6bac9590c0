// The "hud" package through both twins: its published rows, then one table of cases run through
// the script rows and their native twins on the same fresh users (the current user 0, a second
// local user 5 and a distant user 7): which user an hUser argument gives, tags read by argument
// count, refused tags, counts and positions, containers, focus, tree defaults, template prefixes,
// and handles that are no longer or never were components; instances of a template file written
// by the template writer; picking against the input pass; bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/MainMenuTemplate.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace HUDPackageTest {

// Holds the script table of the "hud" package to its expected rows and constants, then runs short
// scripts against fresh HUD trees and compares the text they leave in trace with an expected
// string. Most scenarios run once for each entry of PackageTwins::kTwins, with new users before
// each run, so both ways of calling must give the same answer from the same state. After the
// scripts, several tests also read the C++ tree directly, for its focus, modal stack, running
// actions or validity. A changed row, default or refusal has to be updated here together with the
// package.
TEST_F(AIScriptAPI_HUDTest, PublishesItsRowsInTableOrder) {
    // Each entry gives the name, the result list, the argument list and a flag, then where needed
    // the position of the row whose binding it shares and a remark. Positions count from zero:
    // 136, 137 and 138 are the three label rows enableLabelTextAntialiasing,
    // isLabelTextAntialiasingEnabled and getLabelTextTotalLineCount, which the edit, check and
    // button rows reuse. The list rows reuse only the first two. A row inserted before position
    // 136 shifts these numbers, so they must be raised with it. The vector is not const because
    // more alias positions are filled in further down.
    std::vector<ShapeFunction> functions = {
        {"checkValidity", "bOK", "hUser", 1},
        {"newTemplateInstance", "bOK", "hUser, sTemplate, sPrefix", 0},
        {"destroyTemplateInstance", "", "hUser, sPrefix", 0},
        {"newComponent", "hComponent", "hUser, kType, sOptionalTag", 0},
        {"newAction", "hAction", "hUser, sOptionalTag", 0},
        {"newTimer", "hTimer", "hUser, sOptionalTag", 0},
        {"destroyComponent", "", "hComponent", 0},
        {"destroyAction", "", "hAction", 0},
        {"destroyTimer", "", "hTimer", 0},
        {"getComponentCount", "nCount", "hUser", 0},
        {"getActionCount", "nCount", "hUser", 0},
        {"getTimerCount", "nCount", "hUser", 0},
        {"getComponentAt", "hComponent", "hUser, nIndex", 0},
        {"getActionAt", "hAction", "hUser, nIndex", 0},
        {"getTimerAt", "hTimer", "hUser, nIndex", 0},
        {"setInitialAction", "", "hUser, hAction", 1},
        {"setDefaultFont", "bOK", "hUser, sFont", 0},
        {"getDefaultFontName", "sFont", "hUser", 0},
        {"setDefaultTextShadowColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 0},
        {"getDefaultTextShadowColor", "nRed, nGreen, nBlue, nAlpha", "hUser", 0},
        {"getComponent", "hComponent", "hUser, sTag", 0},
        {"getAction", "hAction", "hUser, sTag", 0},
        {"getTimer", "hTimer", "hUser, sTag", 0},
        {"setFocus", "bOK", "hComponent", 0},
        {"killFocus", "bOK", "hUser", 0},
        {"setSoundBank", "bOK", "hUser, sSoundBank", 0},
        {"getSoundBankName", "sSoundBank", "hUser", 0},
        {"playSound", "", "hUser, nSoundIndex, nVolume, bLoop, nFadeTime", 0},
        {"pauseSound", "", "hUser, nSoundIndex, nFadeTime", 0},
        {"resumeSound", "", "hUser, nSoundIndex, nFadeTime", 0},
        {"stopSound", "", "hUser, nSoundIndex, nFadeTime", 0},
        {"stopAllSounds", "", "hUser, nFadeTime", 0},
        {"setSoundVolume", "", "hUser, nSoundIndex, nVolume, nFadeTime", 0},
        {"getSoundPlaybackProgress", "nProgress", "hUser, nSoundIndex", 0},
        {"isSoundPlaying", "bPlaying", "hUser, nSoundIndex", 0},
        {"isSoundPaused", "bPaused", "hUser, nSoundIndex", 0},
        {"getSoundName", "sName", "hUser, nSoundIndex", 0},
        {"setCursorVisible", "", "hUser, bVisible", 0},
        {"setCursorPosition", "", "hUser, nPosX, nPosY", 0},
        {"getCursorPosition", "nPosX, nPosY", "hUser", 0},
        {"forceCursorShape", "", "hUser, kCursorShape", 0},
        {"getComponentType", "kType", "hComponent", 0},
        {"setComponentZOrder", "", "hComponent, nZOrder", 0},
        {"getComponentZOrder", "nZOrder", "hComponent", 0},
        {"setComponentContainer", "bOK", "hComponent, hContainer", 0},
        {"getComponentContainer", "hContainer", "hComponent", 0},
        {"setComponentOrigin", "", "hComponent, kOrigin", 0},
        {"getComponentOrigin", "kOrigin", "hComponent", 0},
        {"setComponentOffscreenOutput", "bOK", "hComponent, sRenderMap", 0},
        {"setComponentPosition", "", "hComponent, nPosX, nPosY", 0},
        {"getComponentPosition", "nPosX, nPosY", "hComponent", 0},
        {"setComponentSize", "", "hComponent, nSizeX, nSizeY", 0},
        {"getComponentSize", "nSizeX, nSizeY", "hComponent", 0},
        {"setComponentRotation", "", "hComponent, nAngle", 0},
        {"getComponentRotation", "nAngle", "hComponent", 0},
        {"setComponentOpacity", "", "hComponent, nOpacity", 0},
        {"getComponentOpacity", "nOpacity", "hComponent", 0},
        {"setComponentVisible", "", "hComponent, bVisible", 0},
        {"setComponentActive", "", "hComponent, bActive", 0},
        {"setComponentBackgroundImage", "bOK", "hComponent, sImageName", 0},
        {"getComponentBackgroundImageName", "sImageName", "hComponent", 0},
        {"setComponentBackgroundColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getComponentBackgroundColor", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setComponentForegroundColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getComponentForegroundColor", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setComponentBorderColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getComponentBorderColor", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setComponentFillMode", "", "hComponent, kFillMode", 0},
        {"getComponentFillMode", "kFillMode", "hComponent", 0},
        {"setComponentBlendMode", "", "hComponent, kBlendMode", 0},
        {"getComponentBlendMode", "kBlendMode", "hComponent", 0},
        {"setComponentShapeType", "", "hComponent, kShapeType", 0},
        {"getComponentShapeType", "kShapeType", "hComponent", 0},
        {"setComponentShapeRoundRectangleCornerRadius", "", "hComponent, nRadius", 0},
        {"getComponentShapeRoundRectangleCornerRadius", "nRadius", "hComponent", 0},
        {"setComponentShapeEllipseMinAngle", "", "hComponent, nAngle", 0},
        {"getComponentShapeEllipseMinAngle", "nAngle", "hComponent", 0},
        {"setComponentShapeEllipseMaxAngle", "", "hComponent, nAngle", 0},
        {"getComponentShapeEllipseMaxAngle", "nAngle", "hComponent", 0},
        {"setComponentOpacityWaveModifier", "", "hComponent, kWaveType, nWaveBase, nWaveAmplitude, nWavePhase, nWaveFrequency", 0},
        {"setComponentAspectInvariant", "", "hComponent, bInvariant", 0},
        {"isComponentAspectInvariant", "bInvariant", "hComponent", 0},
        {"setComponentIgnoredByMouse", "", "hComponent, bIgnored", 0},
        {"isComponentIgnoredByMouse", "bIgnored", "hComponent", 0},
        {"setComponentAdjustedToNearestPixels", "", "hComponent, bAdjusted", 0},
        {"addComponentEventHandler", "", "hComponent, kEventType, hAction", 0},
        {"removeComponentEventHandler", "", "hComponent, kEventType", 0},
        {"getComponentScreenSpaceCenter", "x, y", "hComponent", 0},
        {"getComponentScreenSpaceBottomLeftCorner", "x, y", "hComponent", 0},
        {"getComponentScreenSpaceTopLeftCorner", "x, y", "hComponent", 0},
        {"getComponentScreenSpaceBottomRightCorner", "x, y", "hComponent", 0},
        {"getComponentScreenSpaceTopRightCorner", "x, y", "hComponent", 0},
        {"matchComponentScreenSpaceCenter", "", "hComponent, hOtherComponent", 0},
        {"matchComponentScreenSpaceBottomLeftCorner", "", "hComponent, hOtherComponent", 0},
        {"matchComponentScreenSpaceTopLeftCorner", "", "hComponent, hOtherComponent", 0},
        {"matchComponentScreenSpaceBottomRightCorner", "", "hComponent, hOtherComponent", 0},
        {"matchComponentScreenSpaceTopRightCorner", "", "hComponent, hOtherComponent", 0},
        {"setComponentBackgroundImageUVOffset", "", "hComponent, nOffsetU, nOffsetV", 0},
        {"getComponentBackgroundImageUVOffset", "nOffsetU, nOffsetV", "hComponent", 0},
        {"setComponentBackgroundImageUVScale", "", "hComponent, nScaleU, nScaleV", 0},
        {"getComponentBackgroundImageUVScale", "nScaleU, nScaleV", "hComponent", 0},
        {"setComponentBackgroundImageAddressingMode", "", "hComponent, kAddressingModeU, kAddressingModeV", 0},
        {"getComponentBackgroundImageAddressingMode", "kAddressingModeU, kAddressingModeV", "hComponent", 0},
        {"setComponentBackgroundImageFilteringMode", "", "hComponent, kFilteringMode", 0},
        {"getComponentBackgroundImageFilteringMode", "kFilteringMode", "hComponent", 0},
        {"isComponentVisible", "bVisible", "hComponent", 0},
        {"isComponentActive", "bActive", "hComponent", 0},
        {"getComponentTag", "sTag", "hComponent", 0},
        {"getActionTag", "sTag", "hAction", 0},
        {"getTimerTag", "sTag", "hTimer", 0},
        {"enableOffscreenOutput", "bOK", "hUser, sRenderMap, bEnabled", 0},
        {"getContainerChildCount", "nCount", "hComponent", 0},
        {"getContainerChildAt", "hComponent", "hComponent, nIndex", 0},
        {"setContainerClipChildren", "", "hComponent, bClip", 0},
        {"getContainerClipChildren", "bClip", "hComponent", 0},
        {"setLabelText", "", "hComponent, sText", 0},
        {"getLabelText", "sText", "hComponent", 0},
        {"setLabelTextHeight", "", "hComponent, nTextHeight", 0},
        {"getLabelTextHeight", "nTextHeight", "hComponent", 0},
        {"setLabelTextLetterSpacing", "", "hComponent, nSpacing", 0},
        {"getLabelTextLetterSpacing", "nSpacing", "hComponent", 0},
        {"setLabelTextLineSpacing", "", "hComponent, nSpacing", 0},
        {"getLabelTextLineSpacing", "nSpacing", "hComponent", 0},
        {"setLabelTextAlignment", "", "hComponent, kHAlignment, kVAlignment", 0},
        {"getLabelTextAlignment", "kHAlignment, kVAlignment", "hComponent", 0},
        {"setLabelTextCase", "", "hComponent, kCase", 0},
        {"getLabelTextCase", "kCase", "hComponent", 0},
        {"setLabelTextEncoding", "", "hComponent, kEncoding", 0},
        {"getLabelTextEncoding", "kEncoding", "hComponent", 0},
        {"setLabelTextDirection", "", "hComponent, kDirection", 0},
        {"getLabelTextDirection", "kDirection", "hComponent", 0},
        {"setLabelTextDisplayRange", "", "hComponent, nRangeMin, nRangeMax", 0},
        {"getLabelTextDisplayRange", "nRangeMin, nRangeMax", "hComponent", 0},
        {"setLabelIcon", "bOK", "hComponent, sIconName", 1},
        {"setLabelFont", "bOK", "hComponent, sFontName", 0},
        {"getLabelFontName", "sFontName", "hComponent", 0},
        {"enableLabelTextAntialiasing", "", "hComponent, bEnable", 0},
        {"isLabelTextAntialiasingEnabled", "bEnabled", "hComponent", 0},
        {"getLabelTextTotalLineCount", "nCount", "hComponent", 0},
        {"setEditText", "", "hComponent, sText", 0},
        {"getEditText", "sText", "hComponent", 0},
        {"setEditTextHeight", "", "hComponent, nHeight", 0},
        {"getEditTextHeight", "nTextHeight", "hComponent", 0},
        {"setEditTextLetterSpacing", "", "hComponent, nSpacing", 0},
        {"getEditTextLetterSpacing", "nSpacing", "hComponent", 0},
        {"setEditTextLineSpacing", "", "hComponent, nSpacing", 0},
        {"getEditTextLineSpacing", "nSpacing", "hComponent", 0},
        {"setEditTextAlignment", "", "hComponent, kHAlignment, kVAlignment", 0},
        {"getEditTextAlignment", "kHAlignment, kVAlignment", "hComponent", 0},
        {"setEditTextCase", "", "hComponent, kCase", 0},
        {"getEditTextCase", "kCase", "hComponent", 0},
        {"setEditTextEncoding", "", "hComponent, kEncoding", 0},
        {"getEditTextEncoding", "kEncoding", "hComponent", 0},
        {"setEditTextDirection", "", "hComponent, kDirection", 0},
        {"getEditTextDirection", "kDirection", "hComponent", 0},
        {"setEditTextDisplayRange", "", "hComponent, nRangeMin, nRangeMax", 0},
        {"getEditTextDisplayRange", "nRangeMin, nRangeMax", "hComponent", 0},
        {"setEditTextMaxLength", "", "hComponent, nLength", 0},
        {"getEditTextMaxLength", "nLength", "hComponent", 0},
        {"setEditFont", "bOK", "hComponent, sFontName", 0},
        {"getEditFontName", "sFontName", "hComponent", 0},
        {"setEditOnChangedAction", "", "hComponent, hAction", 0},
        {"setEditSecure", "", "hComponent, bSecure", 0},
        {"isEditSecure", "bSecure", "hComponent", 0},
        {"enableEditTextAntialiasing", "", "hComponent, bEnable", 0, 136},
        {"isEditTextAntialiasingEnabled", "bEnabled", "hComponent", 0, 137},
        {"getEditTextTotalLineCount", "nCount", "hComponent", 0, 138},
        {"setEditCursorPosition", "", "hComponent, nPosition", 0},
        {"getEditCursorPosition", "nPosition", "hComponent", 0},
        {"getEditTextBeforeCursor", "sText", "hComponent", 0},
        {"getEditTextAfterCursor", "sText", "hComponent", 0},
        {"setCheckText", "", "hComponent, sText", 0},
        {"getCheckText", "sText", "hComponent", 0},
        {"setCheckTextHeight", "", "hComponent, nTextHeight", 0},
        {"getCheckTextHeight", "nTextHeight", "hComponent", 0},
        {"setCheckTextLetterSpacing", "", "hComponent, nSpacing", 0},
        {"getCheckTextLetterSpacing", "nSpacing", "hComponent", 0},
        {"setCheckTextLineSpacing", "", "hComponent, nSpacing", 0},
        {"getCheckTextLineSpacing", "nSpacing", "hComponent", 0},
        {"setCheckTextAlignment", "", "hComponent, kHAlignment, kVAlignment", 0},
        {"getCheckTextAlignment", "kHAlignment, kVAlignment", "hComponent", 0},
        {"setCheckTextCase", "", "hComponent, kCase", 0},
        {"getCheckTextCase", "kCase", "hComponent", 0},
        {"setCheckTextEncoding", "", "hComponent, kEncoding", 0},
        {"getCheckTextEncoding", "kEncoding", "hComponent", 0},
        {"setCheckTextDirection", "", "hComponent, kDirection", 0},
        {"getCheckTextDirection", "kDirection", "hComponent", 0},
        {"setCheckIcons", "bOK", "hComponent, sCheckedIconName, sUncheckedIconName", 0},
        {"setCheckFont", "bOK", "hComponent, sFontName", 0},
        {"getCheckFontName", "sFontName", "hComponent", 0},
        {"setCheckOnCheckedAction", "", "hComponent, hAction", 0},
        {"setCheckOnUncheckedAction", "", "hComponent, hAction", 0},
        {"getCheckState", "bChecked", "hComponent", 0},
        {"setCheckState", "", "hComponent, bChecked", 0},
        {"enableCheckTextAntialiasing", "", "hComponent, bEnable", 0, 136},
        {"isCheckTextAntialiasingEnabled", "bEnabled", "hComponent", 0, 137},
        {"getCheckTextTotalLineCount", "nCount", "hComponent", 0, 138},
        {"setButtonText", "", "hComponent, sText", 0},
        {"getButtonText", "sText", "hComponent", 0},
        {"setButtonTextHeight", "", "hComponent, nTextHeight", 0},
        {"getButtonTextHeight", "nTextHeight", "hComponent", 0},
        {"setButtonTextLetterSpacing", "", "hComponent, nSpacing", 0},
        {"getButtonTextLetterSpacing", "nSpacing", "hComponent", 0},
        {"setButtonTextLineSpacing", "", "hComponent, nSpacing", 0},
        {"getButtonTextLineSpacing", "nSpacing", "hComponent", 0},
        {"setButtonTextAlignment", "", "hComponent, kHAlignment, kVAlignment", 0},
        {"getButtonTextAlignment", "kHAlignment, kVAlignment", "hComponent", 0},
        {"setButtonTextCase", "", "hComponent, kCase", 0},
        {"getButtonTextCase", "kCase", "hComponent", 0},
        {"setButtonTextEncoding", "", "hComponent, kEncoding", 0},
        {"getButtonTextEncoding", "kEncoding", "hComponent", 0},
        {"setButtonTextDirection", "", "hComponent, kDirection", 0},
        {"getButtonTextDirection", "kDirection", "hComponent", 0},
        {"setButtonFont", "bOK", "hComponent, sFontName", 0},
        {"getButtonFontName", "sFontName", "hComponent", 0},
        {"setButtonOnClickAction", "", "hComponent, hAction", 0},
        {"setButtonOnClickedAction", "", "hComponent, hAction", 0},
        {"getButtonOnClickAction", "hAction", "hComponent", 0},
        {"getButtonOnClickedAction", "hAction", "hComponent", 0},
        {"enableButtonTextAntialiasing", "", "hComponent, bEnable", 0, 136},
        {"isButtonTextAntialiasingEnabled", "bEnabled", "hComponent", 0, 137},
        {"getButtonTextTotalLineCount", "nCount", "hComponent", 0, 138},
        {"setMovieClip", "bOK", "hComponent, sMovieName", 0},
        {"setMovieExternalClip", "bOK", "hComponent, sMoviePath", 0},
        {"setMovieOnStopAction", "", "hComponent, hAction", 1},
        {"getMovieBufferingProgress", "nProgress", "hComponent", 0},
        {"getMoviePlaybackProgress", "nProgress", "hComponent", 0},
        {"getMoviePlaybackCursor", "nCursor", "hComponent", 0},
        {"setMovieTransparentColor", "", "hComponent, nRed, nGreen, nBlue, nTolerance", 0},
        {"playMovie", "", "hComponent", 0},
        {"pauseMovie", "", "hComponent", 0},
        {"stopMovie", "", "hComponent", 0},
        {"setRenderMap", "bOK", "hComponent, sRenderMap", 0},
        {"getRenderMapName", "sRenderMap", "hComponent", 0},
        {"setPixelMap", "bOK", "hComponent, sPixelMap", 0},
        {"getPixelMapName", "sPixelMap", "hComponent", 0},
        {"getPixelMap", "hPixelMap", "hComponent", 0},
        {"setProgressValue", "", "hComponent, nValue", 0},
        {"getProgressValue", "nValue", "hComponent", 0},
        {"setProgressType", "", "hComponent, kType", 0},
        {"getProgressType", "kType", "hComponent", 0},
        {"getListItemCount", "nCount", "hComponent", 0},
        {"addListItem", "nIndex", "hComponent, sText", 0},
        {"removeListItemAt", "", "hComponent, nItem", 0},
        {"selectListItemAt", "", "hComponent, nItem, bSelect", 0},
        {"enableListItemSelectionAt", "", "hComponent, nItem, bEnable", 0},
        {"removeListAllItems", "", "hComponent", 0},
        {"selectListAllItems", "", "hComponent, bSelect", 0},
        {"getListItemTextAt", "sText", "hComponent, nItem, nColumn", 0},
        {"getListItemIconAt", "sIcon", "hComponent, nItem, nColumn", 0},
        {"getListItemChildAt", "hChild", "hComponent, nItem, nColumn", 1},
        {"setListItemTextAt", "", "hComponent, nItem, nColumn, sText", 0},
        {"setListItemIconAt", "bOK", "hComponent, nItem, nColumn, sIcon", 0},
        {"setListItemChildAt", "bOK", "hComponent, nItem, nColumn, hChild", 0},
        {"setListItemsHeight", "", "hComponent, nHeight", 0},
        {"getListItemsHeight", "nHeight", "hComponent", 0},
        {"setListItemsBackgroundImage", "bOK", "hComponent, sImage", 0},
        {"getListItemsBackgroundImageName", "sImage", "hComponent", 0},
        {"setListItemsBackgroundColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"setListItemsBackgroundColorOdd", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getListItemsBackgroundColorOdd", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setListItemsBackgroundColorEven", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getListItemsBackgroundColorEven", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setListItemsBackgroundImageSelected", "bOK", "hComponent, sImage", 0},
        {"getListItemsBackgroundImageSelectedName", "sImage", "hComponent", 0},
        {"setListItemsBackgroundColorSelected", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getListItemsBackgroundColorSelected", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setListItemsForegroundColorSelected", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"getListItemsForegroundColorSelected", "nRed, nGreen, nBlue, nAlpha", "hComponent", 0},
        {"setListTextLeftMargin", "", "hComponent, nMargin", 0},
        {"getListTextLeftMargin", "nMargin", "hComponent", 0},
        {"setListTextRightMargin", "", "hComponent, nMargin", 0},
        {"getListTextRightMargin", "nMargin", "hComponent", 0},
        {"setListTextHeight", "", "hComponent, nHeight", 0},
        {"getListTextHeight", "nHeight", "hComponent", 0},
        {"setListTextLetterSpacing", "", "hComponent, nSpacing", 0},
        {"getListTextLetterSpacing", "nSpacing", "hComponent", 0},
        {"setListTextLineSpacing", "", "hComponent, nSpacing", 0},
        {"getListTextLineSpacing", "nSpacing", "hComponent", 0},
        {"setListTextFont", "bOK", "hComponent, sFont", 0},
        {"getListTextFontName", "sFont", "hComponent", 0},
        {"setListTextCase", "", "hComponent, kCase", 0},
        {"getListTextCase", "kCase", "hComponent", 0},
        {"setListTextEncoding", "", "hComponent, kEncoding", 0},
        {"getListTextEncoding", "kEncoding", "hComponent", 0},
        {"setListTextDirection", "", "hComponent, kDirection", 0},
        {"getListTextDirection", "kDirection", "hComponent", 0},
        {"enableListTextAntialiasing", "", "hComponent, bEnable", 0, 136},
        {"isListTextAntialiasingEnabled", "bEnabled", "hComponent", 0, 137},
        {"setListIconsHeight", "", "hComponent, nHeight", 1},
        {"getListColumnCount", "nCount", "hComponent", 0},
        {"addListColumn", "nIndex", "hComponent", 0},
        {"removeListColumnAt", "", "hComponent, nColumn", 1},
        {"setListColumnTextAlignmentAt", "", "hComponent, nColumn, kHAlignment, kVAlignment", 0},
        {"setListColumnWidthAt", "", "hComponent, nColumn, nWidth", 0},
        {"getListColumnWidthAt", "nWidth", "hComponent, nColumn", 0},
        {"enableListSelection", "", "hComponent, bEnable", 0},
        {"enableListSingleSelection", "", "hComponent, bEnable", 0},
        {"enableListSingleSelectionToggling", "", "hComponent, bEnable", 0},
        {"enableListSmoothScrolling", "", "hComponent, bEnable", 0},
        {"enableListFingerScrolling", "", "hComponent, bEnable", 0},
        {"enableListMouseWheelHandling", "", "hComponent, bEnable", 0},
        {"getListSelectedItemCount", "nCount", "hComponent", 0},
        {"getListSelectedItemAt", "nItem", "hComponent, nIndex", 0},
        {"setListFingerScrollingInertia", "", "hComponent, nInertia", 0},
        {"getListFingerScrollingInertia", "nInertia", "hComponent", 0},
        {"setListVerticalScrollPos", "", "hComponent, nValue", 0},
        {"getListVerticalScrollPos", "nValue", "hComponent", 0},
        {"setListVerticalScrollBarWidth", "", "hComponent, nWidth", 0},
        {"setListVerticalScrollBarArrowHeight", "", "hComponent, nHeight", 0},
        {"setListScrollBarBackgroundColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"setListScrollBarForegroundColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"setListScrollBarArrowColor", "", "hComponent, nRed, nGreen, nBlue, nAlpha", 0},
        {"setListScrollBarBackgroundImages", "bOK", "hComponent, sTop, sMiddle, sBottom", 0},
        {"setListScrollBarForegroundImages", "bOK", "hComponent, sTop, sMiddle, sBottom", 0},
        {"setListScrollBarArrowImages", "bOK", "hComponent, sTop, sBottom", 0},
        {"setListOnSelectionChangedAction", "", "hComponent, hAction", 0},
        {"setSliderType", "", "hComponent, kType", 0},
        {"getSliderType", "kType", "hComponent", 0},
        {"setSliderRange", "", "hComponent, nRangeMin, nRangeMax", 0},
        {"getSliderRange", "nRangeMin, nRangeMax", "hComponent", 0},
        {"setSliderValue", "", "hComponent, nValue", 0},
        {"getSliderValue", "nValue", "hComponent", 0},
        {"setSliderThumbImage", "bOK", "hComponent, sImageName", 0},
        {"setSliderOnChangedAction", "", "hComponent, hAction", 0},
        {"beginActionCommand", "", "hAction, kCommandType", 0},
        {"pushActionCommandArgument", "", "hAction, vArgument", 0},
        {"pushActionCommandRuntimeArgument", "", "hAction, kRuntimeArgument", 0},
        {"endActionCommand", "", "hAction", 0},
        {"setTimerOnTickAction", "", "hTimer, hAction", 0},
        {"setTimerTickTime", "", "hTimer, nTime", 0},
        {"startTimer", "", "hTimer", 0},
        {"stopTimer", "", "hTimer", 0},
        {"callAction", "bOK", "hUser, sActionTag, ...", 0},
        {"stopAction", "", "hUser, sActionTag", 0},
        {"pauseAction", "", "hUser, sActionTag", 0},
        {"resumeAction", "", "hUser, sActionTag", 0},
        {"finishAction", "", "hUser, sActionTag", 0},
        {"isActionRunning", "bRunning", "hUser, sActionTag", 0},
        {"isActionPaused", "bPaused", "hUser, sActionTag", 0},
        {"stopAllActions", "", "hUser", 0},
        {"pauseAllActions", "", "hUser", 0},
        {"resumeAllActions", "", "hUser", 0},
        {"finishAllActions", "", "hUser", 0},
        {"getUnderCursorComponent", "hComponent", "hUser", 0},
        {"getUnderCursorListItem", "nIndex", "hUser", 0},
        {"getFocusedComponent", "hComponent", "hUser", 0},
        {"enterModalMode", "bOK", "hComponent", 0},
        {"leaveModalMode", "", "hComponent", 0},
        {"getComponentAtPoint", "hComponent", "hUser, nPointX, nPointY", 0},
        {"setDefaultOnClickAction", "", "", 1, -1, "Deprecated"},
        {"setDefaultOnClickedAction", "", "", 1, -1, "Deprecated"},
        {"setDefaultOnKeyUpAction", "", "", 1, -1, "Deprecated"},
        {"setDefaultOnKeyDownAction", "", "", 1, -1, "Deprecated"},
        {"setDefaultHilightedBackgroundColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultHilightedForegroundColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultHilightedBorderColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultFocusedBackgroundColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultFocusedForegroundColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultFocusedBorderColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultClickedBackgroundColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultClickedForegroundColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setDefaultClickedBorderColor", "", "hUser, nRed, nGreen, nBlue, nAlpha", 1},
        {"setComponentPositionUnits", "", "", 1, -1, "Not already available"},
        {"setComponentSizeUnits", "", "", 1, -1, "Not already available"},
    };
    // Each entry is a name, its value and a flag, in the order the package publishes them, which
    // is not the order of the values: kCursorShapeNone is 1 and stands before kCursorShapeDefault,
    // which is 0. Values may also repeat under several names, as 3 does for
    // kCommandTypeSendMetaEvent, kCommandTypeSendMetaEventToObject and
    // kCommandTypeSendEventToObject, and 23 for the two commands that send to a user. They may
    // leave gaps too, as the component types do between 8 and 11. Neither sorting this list nor
    // removing equal values would keep it true.
    const std::vector<ShapeConstant> constants = {
        {"kComponentTypeContainer", 1, 0},  {"kComponentTypeButton", 2, 0},    {"kComponentTypeList", 3, 0},
        {"kComponentTypeLabel", 4, 0},      {"kComponentTypePicture", 5, 0},   {"kComponentTypeEdit", 6, 0},
        {"kComponentTypeMovie", 7, 0},      {"kComponentTypeProgress", 8, 0},  {"kComponentTypeSlider", 11, 0},
        {"kComponentTypeRenderMap", 12, 0}, {"kComponentTypePixelMap", 14, 0}, {"kComponentTypeCheck", 15, 0},
        {"kAddressingModeClamp", 1, 0}, {"kAddressingModeRepeat", 0, 0},
        {"kFilteringModeNearestNoMipmaps", 3, 0}, {"kFilteringModeBilinearNoMipmaps", 4, 0},
        {"kEventTypeKeyUp", 1, 1}, {"kEventTypeKeyDown", 2, 1},
        {"kEventTypeKeyRight", 3, 1}, {"kEventTypeKeyLeft", 4, 1},
        {"kEventTypeMouseEnter", 5, 0}, {"kEventTypeMouseLeave", 6, 0},
        {"kEventTypeGainFocus", 7, 0}, {"kEventTypeLooseFocus", 8, 0},
        {"kCommandTypeSetViewMode", 1, 1}, {"kCommandTypeCallAction", 2, 0},
        {"kCommandTypeSendMetaEvent", 3, 1}, {"kCommandTypeSendMetaEventToObject", 3, 1},
        {"kCommandTypeSendEventToObject", 3, 1}, {"kCommandTypeSetVisible", 4, 0},
        {"kCommandTypeSetActive", 5, 0}, {"kCommandTypeSetFocus", 6, 0},
        {"kCommandTypeSetPosition", 7, 0}, {"kCommandTypeSetSize", 8, 0},
        {"kCommandTypeSetOpacity", 9, 0}, {"kCommandTypeInterpolatePosition", 10, 0},
        {"kCommandTypeInterpolateSize", 11, 0}, {"kCommandTypeInterpolateOpacity", 12, 0},
        {"kCommandTypeSleep", 13, 0}, {"kCommandTypeSetCursorVisible", 14, 0},
        {"kCommandTypeStartTimer", 15, 0}, {"kCommandTypePauseTimer", 16, 0},
        {"kCommandTypeStopTimer", 17, 0}, {"kCommandTypeSetCursorPosition", 18, 0},
        {"kCommandTypePlayMovie", 19, 0}, {"kCommandTypePauseMovie", 20, 0},
        {"kCommandTypeStopMovie", 21, 0}, {"kCommandTypeInterpolateProgressValue", 22, 0},
        {"kCommandTypeSendMetaEventToUser", 23, 1}, {"kCommandTypeSendEventToUser", 23, 0},
        {"kCommandTypeStopAction", 24, 0}, {"kCommandTypePlaySound", 25, 0},
        {"kCommandTypeSetBackgroundColor", 26, 0}, {"kCommandTypeSetForegroundColor", 27, 0},
        {"kCommandTypeSetBorderColor", 28, 0}, {"kCommandTypeSetLabelText", 29, 0},
        {"kCommandTypeSetBackgroundImage", 30, 0}, {"kCommandTypeInterpolateBackgroundColor", 31, 0},
        {"kCommandTypeInterpolateForegroundColor", 32, 0}, {"kCommandTypeInterpolateBorderColor", 33, 0},
        {"kCommandTypeSetButtonText", 34, 0}, {"kCommandTypeSetEditText", 35, 0},
        {"kCommandTypeEnterModalMode", 36, 0}, {"kCommandTypeLeaveModalMode", 37, 0},
        {"kCommandTypeSetCheckText", 38, 0}, {"kCommandTypeSetCheckState", 39, 0},
        {"kCommandTypeMatchScreenSpaceCenter", 40, 0}, {"kCommandTypeMatchScreenSpaceBottomLeftCorner", 41, 0},
        {"kCommandTypeMatchScreenSpaceTopLeftCorner", 42, 0}, {"kCommandTypeMatchScreenSpaceBottomRightCorner", 43, 0},
        {"kCommandTypeMatchScreenSpaceTopRightCorner", 44, 0}, {"kCommandTypeInterpolateWidth", 45, 0},
        {"kCommandTypeInterpolateHeight", 46, 0}, {"kCommandTypeSetWidth", 47, 0},
        {"kCommandTypeSetHeight", 48, 0}, {"kCommandTypeMatchScreenSpaceWidth", 49, 0},
        {"kCommandTypeMatchScreenSpaceHeight", 50, 0}, {"kCommandTypeCopyEditTextToRegister", 51, 0},
        {"kCommandTypeCopyTagToRegister", 52, 0}, {"kCommandTypeCopyCheckStateToRegister", 53, 0},
        {"kCommandTypeCopyListItemTextToRegister", 54, 0}, {"kCommandTypeCopyListLastSelectedItemToRegister", 55, 0},
        {"kCommandTypeCopyProgressValueToRegister", 56, 0}, {"kCommandTypeCopySliderValueToRegister", 57, 0},
        {"kCommandTypeSetRotation", 58, 0}, {"kCommandTypeInterpolateRotation", 59, 0},
        {"kCommandTypeSetBackgroundImageUVOffset", 60, 0}, {"kCommandTypeSetBackgroundImageUVScale", 61, 0},
        {"kCommandTypeStopSound", 62, 0}, {"kCommandTypePauseSound", 63, 0},
        {"kCommandTypeResumeSound", 64, 0}, {"kCommandTypePlaySoundLoop", 65, 0},
        {"kCommandTypeRotate", 66, 0}, {"kCommandTypeRestart", 67, 0},
        {"kCommandTypeFinishAction", 68, 0}, {"kInterpolatorTypeLinear", 1, 0},
        {"kInterpolatorTypePower2", 2, 0}, {"kInterpolatorTypePower3", 3, 0},
        {"kInterpolatorTypePower4", 4, 0}, {"kInterpolatorTypeRoot2", 5, 0},
        {"kInterpolatorTypeRoot3", 6, 0}, {"kInterpolatorTypeRoot4", 7, 0},
        {"kInterpolatorTypeSpring1", 8, 0}, {"kInterpolatorTypeSpring2", 9, 0},
        {"kInterpolatorTypeSpring3", 10, 0}, {"kInterpolatorTypeSpring4", 11, 0},
        {"kInterpolatorTypeSpring5", 12, 0}, {"kInterpolatorTypeSpring6", 13, 0},
        {"kRuntimeValueLastClickedZoneObject", 1, 1}, {"kRuntimeValueLastClickedZoneID", 2, 1},
        {"kRuntimeValueLastClickedScreenPointX", 3, 1}, {"kRuntimeValueLastClickedScreenPointY", 4, 1},
        {"kRuntimeValueCurrentUserMainObject", 5, 1}, {"kRuntimeValueCurrentUserMainCamera", 6, 0},
        {"kRuntimeValueCallArgument0", 7, 0}, {"kRuntimeValueCallArgument1", 8, 0},
        {"kRuntimeValueCallArgument2", 9, 0}, {"kRuntimeValueCallArgument3", 10, 0},
        {"kRuntimeValueCurrentCursorScreenPointX", 11, 1}, {"kRuntimeValueCurrentCursorScreenPointY", 12, 1},
        {"kRuntimeValueCurrentUser", 13, 0}, {"kRuntimeValueRegister0", 14, 0},
        {"kRuntimeValueRegister1", 15, 0}, {"kRuntimeValueRegister2", 16, 0},
        {"kRuntimeValueRegister3", 17, 0},
        {"kFillModeSolid", 0, 0}, {"kFillModeHorizontalGradient", 1, 1},
        {"kFillModeVerticalGradient", 2, 1}, {"kBlendModeDefault", 0, 0},
        {"kBlendModeModulate", 1, 0}, {"kBlendModeAdd", 2, 0},
        {"kShapeTypeRectangle", 0, 0}, {"kShapeTypeRoundRectangle", 1, 0},
        {"kShapeTypeEllipsoid", 2, 0}, {"kUnitTypePercents", 0, 1},
        {"kUnitTypePixels", 1, 1}, {"kKeyUp", 0, 0},
        {"kKeyDown", 1, 0}, {"kKeyRight", 2, 0},
        {"kKeyLeft", 3, 0}, {"kAlignCenter", 0, 0},
        {"kAlignLeft", 1, 0}, {"kAlignRight", 2, 0},
        {"kAlignJustify", 3, 0}, {"kAlignTop", 4, 0},
        {"kCaseVariable", 0, 0}, {"kCaseFixed", 1, 0},
        {"kEncodingASCII", 0, 0}, {"kEncodingUTF8", 1, 0},
        {"kDirectionLeftToRight", 0, 0}, {"kDirectionRightToLeft", 1, 0},
        {"kOriginCenter", 0, 0},
        {"kOriginLeft", 1, 0}, {"kOriginRight", 2, 0},
        {"kOriginTop", 3, 0}, {"kOriginBottom", 4, 0},
        {"kOriginTopLeft", 5, 0}, {"kOriginTopRight", 6, 0},
        {"kOriginBottomLeft", 7, 0}, {"kOriginBottomRight", 8, 0},
        {"kProgressTypeLeftToRight", 0, 0}, {"kProgressTypeRightToLeft", 1, 0},
        {"kProgressTypeBottomToTop", 2, 0}, {"kProgressTypeTopToBottom", 3, 0},
        {"kSliderTypeLeftToRight", 0, 0}, {"kSliderTypeRightToLeft", 1, 0},
        {"kSliderTypeBottomToTop", 2, 0}, {"kSliderTypeTopToBottom", 3, 0},
        {"kWaveTypeConstant", 0, 0}, {"kWaveTypeSinus", 1, 0},
        {"kWaveTypeTriangle", 2, 0}, {"kWaveTypeSquare", 3, 0},
        {"kWaveTypeSawtooth", 4, 0}, {"kWaveTypeSawtoothInv", 5, 0},
        {"kWaveTypeSinusNoise", 6, 0},
        {"kCursorShapeNone", 1, 0}, {"kCursorShapeDefault", 0, 0},
        {"kCursorShapeHandPointing", 2, 0}, {"kCursorShapeWaiting", 6, 0},
        {"kCursorShapeCross", 5, 0}, {"kCursorShapeIBeam", 7, 0},
    };
    // The eleven deprecated rows share the first one's binding.
    int firstDeprecated = 0;
    while (std::string(functions[firstDeprecated].szName) != "setDefaultOnKeyUpAction") ++firstDeprecated;
    // Looking the first row up by name keeps this right when rows are added before it. In the
    // present table setDefaultOnKeyUpAction is at position 352, so the loop marks 353 to 362, from
    // setDefaultOnKeyDownAction to setDefaultClickedBorderColor. The bound of 11 counts the first
    // row as well, which leaves ten aliases and keeps the two unit rows after them out. The eleven
    // rows must stay next to each other for this to hold.
    for (int i = firstDeprecated + 1; i < firstDeprecated + 11; ++i) functions[i].iAliasOf = firstDeprecated;
    // This has to come after the alias loop, because the expected rows are compared with the
    // aliases they hold at this moment.
    ExpectPackageShape(AIScriptAPI_HUD::oInstance, "hud", functions, constants);
    // The rows of this family that native code reaches.
    for (const ShapeFunction& row : functions) {
        // Held as a std::string so that the comparisons below look at the text; two const char
        // pointers would be compared by address.
        const std::string name = row.szName;
        // Starts false for each row, so a row is expected to have a native unless one of the two
        // checks below says otherwise.
        bool scriptOnly = false;
        // These ten rows are reachable from scripts but are expected to have no native under their
        // name. The same ten are in the set of empty slots that the whole-package test in
        // AIScriptAPI_HUDPackageTest.cpp expects, so giving one of them a native means changing
        // both lists.
        for (const char* later : {"setLabelIcon", "getListItemIconAt", "getListItemChildAt", "setListIconsHeight",
                                  "removeListColumnAt", "setMovieOnStopAction", "setDefaultOnClickAction",
                                  "setDefaultOnClickedAction", "setComponentPositionUnits", "setComponentSizeUnits"})
            scriptOnly = scriptOnly || name == later;
        // Only aliases of the deprecated row count here, not aliases in general:
        // enableEditTextAntialiasing shares the binding of row 136 and still must have a native of
        // its own name. The first deprecated row is no alias of itself, so it needs its own
        // comparison by name. With the ten names above this makes 21 rows without a native and
        // leaves 344 with one.
        scriptOnly = scriptOnly || row.iAliasOf == firstDeprecated || name == "setDefaultOnKeyUpAction";
        // The equality works in both directions: a missing native fails, and so does a native that
        // turns up for a row listed as script only.
        EXPECT_EQ(FindNative("hud." + name) != nullptr, !scriptOnly) << name;
    }
}

// The units every row shares: percent positions and sizes, degrees, percent fractions, bytes and
// colours.
TEST_F(AIScriptAPI_HUDTest, UnitsOfTheWholePackage) {
    using namespace AIScriptAPIHUDUnits;
    // A position in percent maps 0 to 100 onto -1 to 1, which is p / 50 - 1: 0 gives -1, 50 gives
    // 0 and 100 gives 1. The three values pin both the scale and the offset.
    EXPECT_FLOAT_EQ(PositionToHUD(0), -1.0f);
    EXPECT_FLOAT_EQ(PositionToHUD(50), 0.0f);
    EXPECT_FLOAT_EQ(PositionToHUD(100), 1.0f);
    // The way back is (x + 1) * 50, so -0.5 gives 0.5 * 50 = 25.
    EXPECT_FLOAT_EQ(PositionFromHUD(-0.5f), 25.0f);
    // A size is scaled like a position but not shifted, since it is a length and not a place: 100
    // percent spans the whole range from -1 to 1, which is 2 units long. Using the position
    // conversion here would give 1.
    EXPECT_FLOAT_EQ(SizeToHUD(100), 2.0f);
    // Again without an offset: 0.5 * 50 = 25, where the position conversion would give 75 for the
    // same number.
    EXPECT_FLOAT_EQ(SizeFromHUD(0.5f), 25.0f);
    // The expected value is pi at float precision, which fixes the direction of the conversion as
    // well as its factor.
    EXPECT_FLOAT_EQ(DegreesToRadians(180), 3.14159274f);
    // A round trip through both functions shows that each undoes the other; together with the line
    // above it pins the second factor too.
    EXPECT_FLOAT_EQ(RadiansToDegrees(DegreesToRadians(90)), 90.0f);
    // Plain percentages use a third scale, a division by 100, so 5 gives 0.05. It must not be
    // mixed up with the division by 50 used for positions and sizes.
    EXPECT_FLOAT_EQ(PercentToFraction(5), 0.05f);
    EXPECT_FLOAT_EQ(FractionToPercent(0.5f), 50.0f);
    // Pairs of an already truncated number and the byte kept of it. Only the low 8 bits survive,
    // so values wrap and are not clamped: 300 - 256 = 44 and 256 gives 0, while a clamp would give
    // 255 for both. 255 is the largest value that passes unchanged.
    const struct {
        // Unsigned and 32 bits wide, so a script's -1 is written here as 0xFFFFFFFF, whose low
        // byte is 255.
        u32 iTruncated;
        u8 iByte;
    } bytes[] = {{300, 44}, {0xFFFFFFFFu, 255}, {256, 0}, {255, 255}};
    for (const auto& b : bytes) EXPECT_EQ(Byte(b.iTruncated), b.iByte) << b.iTruncated;
    // Red goes to the highest byte and alpha to the lowest, and each part is cut to 8 bits before
    // it is placed: 0x12 stays, 0x134 becomes 0x34, 0xFFFFFFFF becomes 0xFF and 7 becomes 0x07,
    // together 0x1234FF07. Without the cut, the extra bits of green would spill into red.
    EXPECT_EQ(PackColor(0x12, 0x134, 0xFFFFFFFFu, 7).iRGBA, 0x1234FF07u);
}


// One table of small scripts for the behaviour at the edges: missing users, odd argument counts,
// numbers out of range, refused operations and stale handles. Each case starts from new users, so
// it may create, destroy or even remove a user without disturbing the next. The last part looks at
// one refusal more closely, comparing results and logged lines as well as the trace.
TEST_F(AIScriptAPI_HUDTest, EdgeCasesThroughBothTwins) {
    // Each case pairs the statements with the text that trace must hold afterwards. Most join
    // several answers with spaces, so one string checks a whole sequence. In the first, newAction
    // with nil makes an action for the current user, so getActionCount ( u ) is 1, yet
    // getActionCount ( nil ) is 0: nil stands for the current user in some rows only. In the
    // shadow colour case, 256, -1, 300.7 and 255 come back as 0, 255, 44 and 255. In the prefix
    // case, "101" is one component, no action and one timer left, run together without spaces.
    const Case cases[] = {
        // nil as hUser: the current user's HUD for the fallback rows, the default for the others.
        {"local a = H.newAction ( nil, 'Go' ) trace = H.getActionTag ( a ) .. ' ' .. H.getActionCount ( u ) .. ' ' .. "
         "H.getActionCount ( nil )",
         "Go 1 0"},
        {"H.newComponent ( u, 2, 'B' ) trace = H.getComponentCount ( nil ) .. ' ' .. "
         "H.getComponentTag ( H.getComponent ( nil, 'B' ) )",
         "0 B"},
        // The tag is read by argument count: a third argument drops an action's or timer's tag,
        // while a component's is read from three arguments on.
        {"local a = H.newAction ( u, 'Go', 1 ) local t = H.newTimer ( u, 'T', nil ) "
         "local c = H.newComponent ( u, 4, 'L', 9 ) local e = H.newComponent ( u, 4 ) "
         "trace = tostring ( H.getActionTag ( a ) ) .. ' ' .. tostring ( H.getTimerTag ( t ) ) .. ' ' .. "
         "tostring ( H.getComponentTag ( c ) ) .. ' ' .. tostring ( H.getComponentTag ( e ) )",
         "nil nil L nil"},
        // A tag in use refuses a component; an action may carry it; numbers are tags by their text.
        {"H.newComponent ( u, 4, 'X' ) local c = H.newComponent ( u, 4, 'X' ) local a = H.newAction ( u, 'X' ) "
         "H.newTimer ( u, 12.5 ) "
         "trace = tostring ( c ) .. ' ' .. H.getActionTag ( a ) .. ' ' .. H.getComponentCount ( u ) .. ' ' .. "
         "H.getTimerTag ( H.getTimer ( u, '12.5' ) )",
         "nil X 1 12.5"},
        // Any type number is taken, its low 8 bits kept.
        {"trace = H.getComponentType ( H.newComponent ( u, 300 ) ) .. ' ' .. tostring ( H.getComponentType ( nil ) ) "
         ".. ' ' .. H.getComponentType ( H.newComponent ( u, hud.kComponentTypeCheck ) ) .. ' ' .. "
         "tostring ( H.getComponentType ( H.newTimer ( u ) ) )",
         "44 nil 15 nil"},
        // The empty tag is a tag; nil names none.
        {"H.newComponent ( u, 2, '' ) trace = tostring ( H.getComponent ( u, nil ) ) .. ' [' .. "
         "H.getComponentTag ( H.getComponent ( u, '' ) ) .. ']'",
         "nil []"},
        // Positions: -1 and the count are out of range, 1.9 is position 1.
        {"H.newComponent ( u, 2, 'a' ) H.newComponent ( u, 4, 'b' ) H.newComponent ( u, 5, 'c' ) "
         "local n = H.getComponentCount ( u ) "
         "trace = tostring ( H.getComponentAt ( u, -1 ) ) .. ' ' .. tostring ( H.getComponentAt ( u, n ) ) .. ' ' .. "
         "tostring ( H.getComponentTag ( H.getComponentAt ( u, 1.9 ) ) == H.getComponentTag ( H.getComponentAt ( u, 1 "
         ") ) ) .. ' ' .. tostring ( H.getActionAt ( u, 0 ) )",
         "nil nil true nil"},
        // Containers: in, out, out again, a label, itself, a label while inside.
        {"local p = H.newComponent ( u, 1, 'P' ) local c = H.newComponent ( u, 2, 'C' ) "
         "local l = H.newComponent ( u, 4, 'L' ) "
         "trace = tostring ( H.setComponentContainer ( c, p ) ) .. ' ' .. "
         "H.getComponentTag ( H.getComponentContainer ( c ) ) .. ' ' .. "
         "tostring ( H.setComponentContainer ( c, nil ) ) .. ' ' .. tostring ( H.setComponentContainer ( c, nil ) ) "
         ".. ' ' .. tostring ( H.setComponentContainer ( c, l ) ) .. ' ' .. tostring ( H.setComponentContainer ( p, p "
         ") ) .. ' ' .. tostring ( H.setComponentContainer ( c, p ) ) .. ' ' .. "
         "tostring ( H.setComponentContainer ( c, l ) ) .. ' ' .. H.getComponentTag ( H.getComponentContainer ( c ) "
         ")",
         "true P true false false false true false P"},
        // A container cannot go into its own child.
        {"local p = H.newComponent ( u, 1 ) local q = H.newComponent ( u, 1 ) H.setComponentContainer ( q, p ) "
         "trace = tostring ( H.setComponentContainer ( p, q ) ) .. ' ' .. tostring ( H.getComponentContainer ( p ) )",
         "false nil"},
        // Focus: a label and a picture refuse it, a visible active button takes it.
        {"local l = H.newComponent ( u, 4 ) local p = H.newComponent ( u, 5 ) local b = H.newComponent ( u, 2 ) "
         "trace = tostring ( H.setFocus ( l ) ) .. ' ' .. tostring ( H.setFocus ( p ) ) .. ' ' .. "
         "tostring ( H.setFocus ( b ) ) .. ' ' .. tostring ( H.killFocus ( u ) ) .. ' ' .. "
         "tostring ( H.killFocus ( nil ) ) .. ' ' .. tostring ( H.setFocus ( nil ) )",
         "false false true true false false"},
        // The default font: a name that loads none keeps it, the empty name clears it.
        {"trace = tostring ( H.setDefaultFont ( nil, 'Sans' ) ) .. ' ' .. H.getDefaultFontName ( u ) .. ' ' .. "
         "tostring ( H.setDefaultFont ( u, 'NoSuchFont' ) ) .. ' ' .. H.getDefaultFontName ( nil ) .. ' ' .. "
         "tostring ( H.setDefaultFont ( u, '' ) ) .. ' [' .. H.getDefaultFontName ( u ) .. ']'",
         "true Sans false Sans true []"},
        // Colours keep the low 8 bits of each truncated number.
        {"H.setDefaultTextShadowColor ( nil, 256, -1, 300.7, 255 ) "
         "local r, g, b, a = H.getDefaultTextShadowColor ( u ) trace = r .. ' ' .. g .. ' ' .. b .. ' ' .. a",
         "0 255 44 255"},
        // A distant user is no user, but for the default font.
        {"trace = tostring ( H.newComponent ( d, 2 ) ) .. ' ' .. H.getComponentCount ( d ) .. ' ' .. "
         "tostring ( H.checkValidity ( d ) ) .. ' ' .. tostring ( H.killFocus ( d ) ) .. ' ' .. "
         "tostring ( H.newTemplateInstance ( d, 'Menu', 'M' ) ) .. ' ' .. "
         "tostring ( H.setDefaultFont ( d, 'Sans' ) ) .. ' [' .. H.getDefaultFontName ( d ) .. '] ' .. "
         "select ( 4, H.getDefaultTextShadowColor ( d ) ) .. ' ' .. tostring ( H.newAction ( d, 'A' ) )",
         "nil 0 false false false true [] 0 nil"},
        // Another local user has its own HUD.
        {"H.newComponent ( o, 2, 'B' ) trace = H.getComponentCount ( o ) .. ' ' .. H.getComponentCount ( u ) .. ' ' "
         ".. tostring ( H.getComponent ( u, 'B' ) ) .. ' ' .. tostring ( H.checkValidity ( o ) )",
         "1 0 nil true"},
        // Template instances go by "<prefix>." only.
        {"H.newComponent ( u, 2, 'menu.x' ) H.newComponent ( u, 2, 'menus.x' ) H.newAction ( u, 'menu.a' ) "
         "H.newTimer ( u, 'menu.t' ) H.newTimer ( u, 'menux' ) H.destroyTemplateInstance ( u, 'menu' ) "
         "trace = H.getComponentCount ( u ) .. H.getActionCount ( u ) .. H.getTimerCount ( u ) .. ' ' .. "
         "H.getComponentTag ( H.getComponentAt ( u, 0 ) ) .. ' ' .. H.getTimerTag ( H.getTimerAt ( u, 0 ) )",
         "101 menus.x menux"},
        // A template that does not load, an empty name, no prefix.
        {"trace = tostring ( H.newTemplateInstance ( u, 'NoSuchHUD', 'M' ) ) .. ' ' .. "
         "tostring ( H.newTemplateInstance ( u, '', 'M' ) ) .. ' ' .. tostring ( H.newTemplateInstance ( u, nil, 'M' "
         ") ) .. ' ' .. H.getComponentCount ( u )",
         "false false false 0"},
        // Handles that are no longer or never were components: a timer's, and a component's
        // destroyed earlier in the call along with its container.
        {"local t = H.newTimer ( u, 'T' ) H.destroyComponent ( t ) H.destroyAction ( t ) "
         "trace = H.getTimerCount ( u ) .. ' ' .. tostring ( H.getComponentTag ( t ) ) .. ' ' .. "
         "tostring ( H.setFocus ( t ) ) .. ' ' .. tostring ( H.setComponentContainer ( t, nil ) ) .. ' ' .. "
         "H.getTimerTag ( t )",
         "1 nil false false T"},
        {"local p = H.newComponent ( u, 1, 'P' ) local c = H.newComponent ( u, 2, 'C' ) "
         "H.setComponentContainer ( c, p ) local again = H.getComponent ( u, 'C' ) H.destroyComponent ( p ) "
         "trace = tostring ( H.getComponentTag ( c ) ) .. ' ' .. tostring ( H.getComponentTag ( again ) ) .. ' ' .. "
         "tostring ( H.setFocus ( c ) ) .. ' ' .. H.getComponentCount ( u ) H.destroyComponent ( c ) "
         "H.destroyComponent ( p ) H.setComponentContainer ( c, p )",
         "nil nil false 0"},
        // Handles made after an earlier destruction in the call, on a component that goes with its
        // container and on a template instance's action and timer; a component made in the place
        // of a destroyed one is not reached through the old handles.
        {"local a = H.newComponent ( u, 2, 'A' ) local x = H.newComponent ( u, 2, 'X' ) H.destroyComponent ( x ) "
         "local again = H.getComponent ( u, 'A' ) local p = H.newComponent ( u, 1, 'P' ) "
         "H.setComponentContainer ( a, p ) H.destroyComponent ( p ) local b = H.newComponent ( u, 2, 'B' ) "
         "local ac = H.newAction ( u, 'm.a' ) local ti = H.newTimer ( u, 'm.t' ) H.destroyTemplateInstance ( u, 'm' ) "
         "trace = tostring ( H.getComponentTag ( a ) ) .. ' ' .. tostring ( H.getComponentTag ( again ) ) .. ' ' .. "
         "tostring ( H.getComponentTag ( x ) ) .. ' ' .. tostring ( H.getComponentTag ( p ) ) .. ' ' .. "
         "H.getComponentTag ( b ) .. ' ' .. tostring ( H.getActionTag ( ac ) ) .. ' ' .. "
         "tostring ( H.getTimerTag ( ti ) ) .. ' ' .. H.getComponentCount ( u )",
         "nil nil nil nil B nil nil 1"},
        // Handles on the HUD of a user destroyed earlier in the call.
        {"local c = H.newComponent ( o, 2, 'B' ) local a = H.newAction ( o, 'A' ) application.destroyUser ( o ) "
         "trace = tostring ( H.getComponentTag ( c ) ) .. ' ' .. tostring ( H.getActionTag ( a ) ) .. ' ' .. "
         "tostring ( H.setFocus ( c ) ) H.destroyComponent ( c ) H.destroyAction ( a )",
         "nil nil false"},
        {"local a = H.newAction ( u, 'A' ) local t = H.newTimer ( u, 'T' ) H.destroyAction ( a ) H.destroyTimer ( t ) "
         "trace = tostring ( H.getActionTag ( a ) ) .. ' ' .. tostring ( H.getTimerTag ( t ) ) .. ' ' .. "
         "H.getActionCount ( u ) .. H.getTimerCount ( u ) H.setInitialAction ( u, a )",
         "nil nil 00"},
    };
    // The cases are the outer loop and the twins the inner one, so when the two ways of calling
    // differ, their failures for one case stand next to each other.
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            // Needed before each run and not just once per case: tags are unique among the
            // components of a tree, so a component left by the first twin would make the second
            // twin's newComponent with the same tag return nil. It also brings back the other
            // local user, which one case destroys.
            MakeUsers();
            // The twin's name and the statements go into the message because every case fails on
            // this same line, and the trace alone would not tell which one it was.
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            // A right trace is not enough: a refused move or a call on a stale handle could answer
            // as expected and still leave the tree inconsistent. The check covers the current
            // user's tree, where most of the cases work.
            EXPECT_TRUE(CurrentTree().CheckValidity()) << twins << ": " << c.szStatements;
        }
    }
    // The refusal is the tree's warning, the same from both twins.
    const std::string user = "application.getCurrentUser ( )";
    // Each of the two outcomes needs a tree without an 'X'. With the component of the script run
    // still there, the native run's own preparation would be refused as well, before the call
    // under test.
    MakeUsers();
    // The last argument prepares the state by making a label tagged 'X'; the call under test then
    // asks for the same tag again and is refused. The outcomes are kept in named variables because
    // new users must be made between the two runs, which could not be ordered inside a single
    // comparison.
    const TwinOutcome script =
        RunScript("hud.newComponent", user + ", 4, 'X'", "hud.newComponent ( " + user + ", 4, 'X' )");
    MakeUsers();
    // The same function, arguments and preparation as for the script, so a difference between the
    // outcomes can only come from the way the function is called.
    const TwinOutcome native =
        RunNative("hud.newComponent", user + ", 4, 'X'", "hud.newComponent ( " + user + ", 4, 'X' )");
    // Compares the outcomes as a whole. The two checks after it can then look at the script's
    // outcome alone and still hold for the native one.
    EXPECT_EQ(script, native);
    // The refusal gives one result that is nil. That is not the same as giving no result, which a
    // script could tell apart with select ( '#', ... ).
    EXPECT_EQ(script.sResults, "1: nil=nil");
    // Comparing the whole vector asks for exactly one line: a second warning, or one for the
    // successful first creation, would fail as well.
    EXPECT_EQ(script.aLines, std::vector<std::string>{"W:0:Could not create component : tag 'X' already in use"});
}

// Without any user, the fallback rows find none either; a hidden or inactive button refuses the
// focus.
TEST_F(AIScriptAPI_HUDTest, NoUserAndButtonsThatCannotTakeTheFocus) {
    // Each pass checks two states in turn, first without any user and then with new users whose
    // buttons cannot take the focus.
    for (const char* twins : PackageTwins::kTwins) {
        // Has to be repeated in each pass, since the second half of the previous pass made users
        // again.
        pGame->DestroyAllPlayers();
        // Even the rows that turn nil into the current user find nothing here, so they fall back
        // to their defaults: false for the font, nil for the component and an empty font name. The
        // final 4 is a count of results, not a colour: the getter still gives four values, so a
        // script that unpacks them into r, g, b and a gets its usual number.
        EXPECT_EQ(RunThrough(twins,
                             "trace = tostring ( H.setDefaultFont ( nil, 'Sans' ) ) .. ' ' .. "
                             "tostring ( H.newComponent ( nil, 2 ) ) .. ' [' .. H.getDefaultFontName ( nil ) "
                             ".. '] ' .. select ( '#', H.getDefaultTextShadowColor ( nil ) )"),
                  "false nil [] 4")
            << twins;
        // Brings back a current user, without which CurrentTree below would have no tree to give.
        MakeUsers();
        // The buttons are made on the tree itself and the scripts find them by tag, so hiding and
        // deactivating them does not depend on the package's own setters.
        HUDElement* hidden = CurrentTree().CreateElement(HUDElement::kTypeButton, "Hidden");
        HUDElement* inactive = CurrentTree().CreateElement(HUDElement::kTypeButton, "Inactive");
        // Ends the test here if either creation failed, because both pointers are used right
        // after.
        ASSERT_TRUE(hidden && inactive);
        // Each button lacks just one of the two conditions: this one stays active but is hidden,
        // the other stays visible but is inactive. That way each condition is shown to refuse the
        // focus by itself.
        hidden->SetVisible(false);
        inactive->SetActive(false);
        // A button is a type that does take the focus, as the edge cases show with a visible and
        // active one, so both refusals come from the state set above and not from the type.
        EXPECT_EQ(RunThrough(twins,
                             "trace = tostring ( H.setFocus ( H.getComponent ( u, 'Hidden' ) ) ) .. ' ' .. "
                             "tostring ( H.setFocus ( H.getComponent ( u, 'Inactive' ) ) )"),
                  "false false")
            << twins;
        // Confirms on the tree that false really meant refused, and that neither button was given
        // the focus in spite of the answer.
        EXPECT_EQ(CurrentTree().GetFocusedElement(), nullptr) << twins;
    }
}

// Container children, the focus, modal mode and picking without input, through both twins.
TEST_F(AIScriptAPI_HUDTest, ContainerChildrenFocusAndModalModeThroughBothTwins) {
    // In the first case two children give the count 2, so position 1 is 'b' while 2 and -1 are out
    // of range and give nil; a button and nil both count 0 children. The second sets the clip flag
    // on a label, type 4, and reads it back, so the flag is not tied to containers. Destroying the
    // focused button leaves no focus. A component enters modal mode only once, so the second try
    // is false, and leaving twice does no harm. The last case runs on empty trees, so picking
    // finds nothing.
    const Case cases[] = {
        {"local p = H.newComponent ( u, 1 ) local a = H.newComponent ( u, 2, 'a' ) "
         "local b = H.newComponent ( u, 4, 'b' ) H.setComponentContainer ( a, p ) "
         "H.setComponentContainer ( b, p ) "
         "trace = H.getContainerChildCount ( p ) .. ' ' .. H.getComponentTag ( H.getContainerChildAt ( p, 1 ) ) "
         ".. ' ' .. tostring ( H.getContainerChildAt ( p, 2 ) ) .. ' ' .. tostring ( H.getContainerChildAt ( p, -1 "
         ") ) .. ' ' .. H.getContainerChildCount ( a ) .. ' ' .. H.getContainerChildCount ( nil )",
         "2 b nil nil 0 0"},
        {"local p = H.newComponent ( u, 4 ) H.setContainerClipChildren ( p, true ) "
         "local before = tostring ( H.getContainerClipChildren ( p ) ) H.setContainerClipChildren ( p, false ) "
         "trace = before .. ' ' .. tostring ( H.getContainerClipChildren ( p ) ) .. ' ' .. "
         "tostring ( H.getContainerClipChildren ( nil ) )",
         "true false false"},
        {"local b = H.newComponent ( u, 2, 'B' ) H.setFocus ( b ) "
         "local focused = H.getComponentTag ( H.getFocusedComponent ( u ) ) H.destroyComponent ( b ) "
         "trace = focused .. ' ' .. tostring ( H.getFocusedComponent ( u ) ) .. ' ' .. "
         "tostring ( H.getFocusedComponent ( nil ) )",
         "B nil nil"},
        {"local b = H.newComponent ( u, 2 ) local c = H.newComponent ( u, 1 ) "
         "trace = tostring ( H.enterModalMode ( b ) ) .. ' ' .. tostring ( H.enterModalMode ( b ) ) .. ' ' .. "
         "tostring ( H.enterModalMode ( c ) ) H.leaveModalMode ( b ) H.leaveModalMode ( b ) "
         "trace = trace .. ' ' .. tostring ( H.enterModalMode ( nil ) ) .. ' ' .. select ( '#', H.leaveModalMode ( "
         "c ) )",
         "true false true false 0"},
        {"trace = tostring ( H.getUnderCursorComponent ( u ) ) .. ' ' .. tostring ( H.getUnderCursorListItem ( u ) "
         ") .. ' ' .. tostring ( H.getComponentAtPoint ( u, 50, 50 ) ) .. ' ' .. "
         "tostring ( H.getComponentAtPoint ( d, 50, 50 ) )",
         "nil nil nil nil"},
    };
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            // New users for each run, so that no focus or modal component from the run before is
            // left over. In the modal case, for instance, the first enterModalMode must find
            // nothing entered yet.
            MakeUsers();
            // The text shows what the script can see; the loop after this one reads the modal
            // stack from the tree, which the script has no row to list.
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
    // The modal stack as the tree holds it.
    for (const char* twins : PackageTwins::kTwins) {
        // Starts from users without any modal component, so that the count of 1 below can only
        // come from the call that follows.
        MakeUsers();
        // Sets no trace, so the returned text is ignored. What matters is the state that the call
        // leaves in the tree.
        RunThrough(twins, "H.enterModalMode ( H.newComponent ( u, 1, 'M' ) )");
        // An ASSERT and not an EXPECT, because the next line reads entry 0, which exists only if
        // the count is right.
        ASSERT_EQ(CurrentTree().GetModalElements().GetCount(), 1u) << twins;
        // Reads the tag through the tree and so shows that the entry is the very component the
        // script entered, not just that something is on the stack. EXPECT_STREQ compares the
        // characters, where EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(CurrentTree().GetElementTag(CurrentTree().GetModalElements()[0]), "M") << twins;
    }
}

// Makes two instances of one template under the prefixes 'Menu' and 'Menus', destroys the first
// and checks that the second is untouched. One prefix is the beginning of the other on purpose:
// matching without the dot would remove both.
TEST_F(AIScriptAPI_HUDTest, TemplateInstancesAreKnownByTheirPrefix) {
    // The scripts ask for the template as 'MainMenu', without folder or extension, and this is the
    // file that name leads to. It is written once, since both twins only read it.
    oFolder.WriteFile("Resources/HUD/MainMenu.hud", MainMenuTemplate());
    // The statements first count what both instances hold, then look at names inside 'Menu', then
    // destroy it and count again. The handle t is taken before the destruction, so that the second
    // half can show that an old handle to a destroyed component gives nil, just as a new search by
    // tag does.
    const char* const statements =
        "trace = tostring ( H.newTemplateInstance ( u, 'MainMenu', 'Menu' ) ) .. ' ' .. "
        "tostring ( H.newTemplateInstance ( u, 'MainMenu', 'Menus' ) ) .. ' ' .. "
        "H.getComponentCount ( u ) .. H.getActionCount ( u ) .. H.getTimerCount ( u ) .. ' ' .. "
        "H.getComponentTag ( H.getComponentContainer ( H.getComponent ( u, 'Menu.Title' ) ) ) .. ' ' .. "
        "H.getActionTag ( H.getAction ( u, 'Menu.Start' ) ) .. ' ' .. "
        "tostring ( H.newTemplateInstance ( u, 'MainMenu', nil ) ) "
        "local t = H.getComponent ( u, 'Menu.Title' ) H.destroyTemplateInstance ( u, 'Menu' ) "
        "trace = trace .. ' ' .. H.getComponentCount ( u ) .. H.getActionCount ( u ) .. H.getTimerCount ( u ) .. ' ' "
        ".. tostring ( H.getComponentTag ( t ) ) .. ' ' .. tostring ( H.getComponent ( u, 'Menu.Play' ) ) .. ' ' .. "
        "H.getComponentTag ( H.getComponent ( u, 'Menus.Title' ) ) .. ' ' .. "
        "H.getTimerTag ( H.getTimerAt ( u, 0 ) ) .. ' ' .. tostring ( H.checkValidity ( u ) )";
    for (const char* twins : PackageTwins::kTwins) {
        // Without new users the second twin would find the 'Menus' instance of the first still in
        // the tree, and its counts and tags would no longer match.
        MakeUsers();
        // "622" is six components, two actions and two timers for two instances, so one instance
        // holds three, one and one, and "311" is what remains after 'Menu' is gone. Between them,
        // the title sits in Menu.Panel, the action has the tag Menu.Start, and a nil prefix gives
        // false. After them, the old handle and Menu.Play are both nil while Menus.Title and
        // Menus.Tick live on, and the tree is still valid.
        EXPECT_EQ(RunThrough(twins, statements),
                  "true true 622 Menu.Panel Menu.Start false 311 nil nil Menus.Title "
                  "Menus.Tick true")
            << twins;
    }
}

// The initial action starts at once, for the current user when hUser is nil; a distant user's
// HUD and a bad action are left alone.
TEST_F(AIScriptAPI_HUDTest, InitialActionStartsAtOnce) {
    // Provides the action Menu.Start and the timer Menu.Tick that the cases below look up by tag.
    oFolder.WriteFile("Resources/HUD/MainMenu.hud", MainMenuTemplate());
    // Here the second text is not a trace but the number of actions running on the current user's
    // tree afterwards. Only the first case starts one. The others give a distant user, a timer's
    // handle in place of an action's, and nil, and each must leave the count at 0.
    const Case cases[] = {
        {"H.setInitialAction ( nil, H.getAction ( u, 'Menu.Start' ) )", "1"},
        {"H.setInitialAction ( d, H.getAction ( u, 'Menu.Start' ) )", "0"},
        {"H.setInitialAction ( u, H.getTimer ( u, 'Menu.Tick' ) )", "0"},
        {"H.setInitialAction ( u, nil )", "0"},
    };
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            // An action started by the previous run would still be in the running list and raise
            // the next count, so each run begins with new users.
            MakeUsers();
            // The template is instantiated in the same call, ahead of the case's own statements,
            // so that the action and the timer exist when these look for them.
            RunThrough(twins, std::string("H.newTemplateInstance ( u, 'MainMenu', 'Menu' ) ") + c.szStatements);
            // Counted straight after the script, with no frame run in between, which is what shows
            // that the action starts at once. The count is turned into text because Case holds its
            // expectation as a string. It is the current user's tree that is read in each case,
            // the one for the distant user included.
            EXPECT_EQ(std::to_string(CurrentTree().GetRunningActions().GetCount()), c.szTrace)
                << twins << ": " << c.szStatements;
        }
    }
}

// The component a point finds is the one the input pass finds under a click there.
TEST_F(AIScriptAPI_HUDTest, PickingFindsTheButtonAClickReaches) {
    // The template gives the HUD something to hit at known places: a button at the centre and a
    // title above it and to the left.
    oFolder.WriteFile("Resources/HUD/MainMenu.hud", MainMenuTemplate());
    // The input device belongs to the kernel and not to this test, so it is set up here and shut
    // down again at the end.
    INPDevice* device = Kernel::GetInstance()->GetINPDevice();
    ASSERT_NE(device, nullptr);
    // Without a working device the simulated click could not reach the HUD, so the test stops here
    // and does not go on to report a wrong pick.
    ASSERT_TRUE(device->Init());
    device->EnableMouseHandling();
    // Makes a single instance through the first twin. Both twins then query this same tree, since
    // no new users are made between them; queries by point do not change what the next one finds.
    RunThrough(PackageTwins::kTwins[0], "hud.newTemplateInstance ( u, 'MainMenu', 'Menu' )");
    // Points are given in percent. The centre hits the button and 25, 75 the title; 95, 5 lies
    // outside everything and gives nil. The centre on the other local user's HUD gives nil as
    // well, because that tree has no instance. All this is asked before any mouse input, so the
    // answers come from the point alone and not from the cursor.
    for (const char* twins : PackageTwins::kTwins)
        EXPECT_EQ(RunThrough(twins,
                             "trace = H.getComponentTag ( H.getComponentAtPoint ( u, 50, 50 ) ) .. ' ' .. "
                             "H.getComponentTag ( H.getComponentAtPoint ( u, 25, 75 ) ) .. ' ' .. "
                             "tostring ( H.getComponentAtPoint ( u, 95, 5 ) ) .. ' ' .. "
                             "tostring ( H.getComponentAtPoint ( o, 50, 50 ) )"),
                  "Menu.Play Menu.Title nil nil")
            << twins;
    // The click at the same point, the viewport's centre, in the next input pass.
    device->ExternalSetMousePos(
        Vector2(AIScriptAPIHUDUnits::PositionToHUD(50), AIScriptAPIHUDUnits::PositionToHUD(50)));
    // The button goes down at the position set just before, so that the pass below sees a press at
    // the same centre point that the scripts asked about.
    device->ExternalSetMouseButtonState(0, true);
    // Must follow the position and the button state, so that the device takes in both before the
    // HUD reads its input.
    device->Update();
    // Set after the device's update and directly before the HUD's pass, so that the pass finds the
    // mouse inside the window.
    device->ExternalSetMouseInsideWindow(true);
    // Runs the HUD's own hit test on the device's state. It fills the pressed element and the
    // element under the cursor, which the checks below read.
    CurrentTree().UpdateFromInput(false);
    const HUDElement* play = CurrentTree().GetElement("Menu.Play");
    // Keeps the next comparison meaningful: if the button were missing and nothing had been
    // pressed, two null pointers would compare equal and the test would pass for nothing.
    ASSERT_NE(play, nullptr);
    // This is the point of the test: the input pass, which does not go through the script package,
    // settles on the same element that getComponentAtPoint named for 50, 50.
    EXPECT_EQ(CurrentTree().GetInputState().pPressedElement, play);
    // After the input pass, the cursor query also gives the button, where the same row gives nil
    // in the modal mode test, in which no input pass has run. The list item stays nil because the
    // component under the cursor is a button and not a list.
    for (const char* twins : PackageTwins::kTwins)
        EXPECT_EQ(RunThrough(twins,
                             "trace = H.getComponentTag ( H.getUnderCursorComponent ( u ) ) "
                             ".. ' ' .. tostring ( H.getUnderCursorListItem ( u ) )"),
                  "Menu.Play nil")
            << twins;
    // Undoes the Init above, so that the simulated mouse state does not stay behind in the
    // kernel's device.
    device->Shutdown();
}

// Many objects in one call, destroyed one by one and by prefix: the defaults, no dangling handle.
TEST_F(AIScriptAPI_HUDTest, TenThousandComponentsInOneCall) {
    // The large number is made within a single script call, so that handles pile up within it. The
    // handle called first is fetched early and used again after its component is gone.
    for (const char* twins : PackageTwins::kTwins) {
        // The first twin leaves one component behind, its container, which would raise the second
        // twin's counts by one.
        MakeUsers();
        // The 10000 buttons and the container make 10001. The second loop destroys numbers 9901 to
        // 10000 one by one, and the prefix then takes the remaining 9900, which leaves only the
        // container, as it has no tag to match. The button 'many.1' sits inside that container
        // when it is destroyed, so the container has to let go of it too. Its old handle then
        // gives nil for the tag, and the last two statements use it once more, where they must do
        // nothing.
        EXPECT_EQ(RunThrough(twins,
                             "for i = 1, 10000 do H.newComponent ( u, 2, 'many.' .. i ) end "
                             "local first = H.getComponent ( u, 'many.1' ) "
                             "local p = H.newComponent ( u, 1 ) H.setComponentContainer ( first, p ) "
                             "trace = H.getComponentCount ( u ) .. ' ' .. H.getComponentTag ( first ) "
                             "for i = 9901, 10000 do H.destroyComponent ( H.getComponent ( u, 'many.' .. i ) ) "
                             "end H.destroyTemplateInstance ( u, 'many' ) "
                             "trace = trace .. ' ' .. H.getComponentCount ( u ) .. ' ' .. "
                             "tostring ( H.getComponentTag ( first ) ) .. ' ' .. "
                             "H.getComponentCount ( u ) H.destroyComponent ( first ) "
                             "H.setComponentContainer ( first, p )"),
                  "10001 many.1 1 nil 1")
            << twins;
        // Read after the whole script, so it also covers the two last calls on the stale handle,
        // which come after the final count in the trace: the container must still be there and
        // nothing else.
        EXPECT_EQ(CurrentTree().GetElementCount(), 1u) << twins;
        // Checks that the container kept no link to the child destroyed inside it, nor the tree to
        // any of the other components removed, which the counts alone would not show.
        EXPECT_TRUE(CurrentTree().CheckValidity()) << twins;
    }
}

}  // namespace HUDPackageTest
