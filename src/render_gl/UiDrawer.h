#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace engine {

class Camera;
class Canvas;
class GameObject;
class Image;
class Text;

// Draws the engine UI (every active canvas: the open forms, overlays, world-space canvases) into
// an ImGui draw list, generically: images as filled shapes in their colour (filled images as
// partial bars or pies; sprites named like a ring or a circle as discs), texts in the UI font at
// their canvas-scaled size and alignment. Canvases are drawn in the order the pointer routing
// stacks them, so what is on top is what a click reaches. World-space canvases are projected
// through the camera and hidden where the scene stands nearer (WorldUiDepth).
//
// Coordinates: the engine's screen pixels (origin lower left) become draw-list units (origin
// upper left) by flipping y and scaling by `pixelsToUi` (below 1 on high-DPI screens).
class UiDrawer {
 public:
  struct Target {
    ImDrawList* list = nullptr;
    ImFont* font = nullptr;
    float fontBasePixels = 18.0f;  // the size the font was loaded at
    float pixelsToUi = 1.0f;
    int screenHeight = 0;            // pixels
    const Camera* camera = nullptr;  // for world-space canvases (none: they are skipped)
    // A texture (a GL texture name) to show in place of an image's fill, given the image's size
    // in pixels; 0 keeps the fill. The map form's minimap shows its camera's view so.
    std::function<unsigned(const Image& image, int width, int height)> imageTexture;
  };

  // Lays the UI out and draws it. Returns the count of images and texts drawn.
  static int Draw(const Target& target);

 private:
  explicit UiDrawer(const Target& target) : m_t(target) {}
  void DrawCanvas(Canvas& canvas);
  void Visit(GameObject& object, bool isCanvasRoot);
  void DrawImage(const Image& image, float alpha);
  void DrawText(const Text& text, float alpha);
  // An image shown as the texture the target gives for it; false when it gives none.
  bool DrawTexture(const Image& image, const ImVec2& min, const ImVec2& max, float alpha);
  // Corners of a canvas rectangle in draw-list units: lower left, lower right, upper right,
  // upper left. False when a world-space canvas is behind the camera; for one in view, what is
  // drawn next is depth-tested at its depth.
  bool Corners(const GameObject& object, Vector2 out[4]);
  Vector2 ToUi(const Vector2& pixels) const;
  // Back to untested drawing after world-space elements.
  void EndDepthTest();

  Target m_t;
  Canvas* m_canvas = nullptr;
  int m_drawn = 0;
  bool m_depthTested = false;  // world-space elements are being drawn depth-tested
  float m_depth = 0.0f;        // at this depth
};

}  // namespace engine
