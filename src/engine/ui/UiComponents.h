#pragma once

namespace engine {

class ComponentRegistry;

// Registers the UI module's component types ("RectTransform", "Text", "Image", "CanvasGroup",
// "Canvas", "CanvasScaler", "Button", "Slider", "Toggle", "Scrollbar", "InputField",
// "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup", "DragArea" and the plain
// form logic "UIFormLogic") with their scene-file field readers. Enumerations are written
// by name ("Filled", "WorldSpace"). False when a name was already taken (logged by the
// registry).
bool RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
