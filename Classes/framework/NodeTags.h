#pragma once

// Node tags shared by the main scene, the dialogs and the widgets that look for a dialog's parts.
namespace NodeTag {
constexpr int Scene = 100;
constexpr int MainLayer = 101;
// The holder of every dialog inside the main scene's layer; also its z-order there.
constexpr int DialogHolder = 9999;
// The dimming shade of a pop-up, a child of the holder.
constexpr int PopUpShade = -100;
constexpr int DialogBackground = 30001;
constexpr int DialogTopLayer = 30002;
// A dialog's main panel: the node carrying its frame picture and its buttons.
constexpr int DialogPanel = 30009;
constexpr int ScrollPage = 30010;
// The keyboard and controller focus, a child of the main scene's layer above the holder.
constexpr int FocusNavigator = 9998;
}  // namespace NodeTag
