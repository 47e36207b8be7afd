#include "engine/ui/UiComponents.h"

#include <string>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

template <typename E, size_t N>
using NameTable = std::pair<const char*, E>[N];

// An enumeration written by name; an unknown name fails listing the known ones.
template <typename E, size_t N>
void ReadEnumName(FieldReader& r, std::string_view field, E& out, const NameTable<E, N>& names) {
  if (!r.Has(field)) return;
  std::string text;
  if (!r.Read(field, text)) return;
  std::string known;
  for (const auto& [name, value] : names) {
    if (text == name) {
      out = value;
      return;
    }
    known += known.empty() ? "" : ", ";
    known += name;
  }
  r.Fail(field, "unknown value '" + text + "' (expected one of " + known + ")");
}

// "enabled" is the component's own flag; set before the component is attached, so no
// OnEnable / OnDisable runs for it here.
void ReadEnabled(Component& c, FieldReader& r) {
  bool enabled = c.enabled();
  if (r.ReadOptional("enabled", enabled)) c.SetEnabled(enabled);
}

void ReadGraphic(Graphic& g, FieldReader& r) {
  r.ReadOptional("color", g.color);
  r.ReadOptional("raycastTarget", g.raycastTarget);
  ReadEnabled(g, r);
}

// Values in [0, 1] from a file are checked, not clamped: a value outside is a content fault.
bool ReadUnit(FieldReader& r, std::string_view field, float& out) {
  if (!r.ReadOptional(field, out)) return false;
  if (out >= 0.0f && out <= 1.0f) return true;
  r.Fail(field, "must lie between 0 and 1");
  return false;
}

void ReadRectTransform(RectTransform& t, FieldReader& r) {
  r.ReadOptional("anchoredPosition", t.anchoredPosition);
  r.ReadOptional("sizeDelta", t.sizeDelta);
  r.ReadOptional("anchorMin", t.anchorMin);
  r.ReadOptional("anchorMax", t.anchorMax);
  r.ReadOptional("pivot", t.pivot);
}

const NameTable<Text::Alignment, 9> kAlignments = {
    {"UpperLeft", Text::Alignment::UpperLeft},       {"UpperCenter", Text::Alignment::UpperCenter},
    {"UpperRight", Text::Alignment::UpperRight},     {"MiddleLeft", Text::Alignment::MiddleLeft},
    {"MiddleCenter", Text::Alignment::MiddleCenter}, {"MiddleRight", Text::Alignment::MiddleRight},
    {"LowerLeft", Text::Alignment::LowerLeft},       {"LowerCenter", Text::Alignment::LowerCenter},
    {"LowerRight", Text::Alignment::LowerRight},
};

void ReadText(Text& t, FieldReader& r) {
  std::string text;
  if (r.ReadOptional("text", text)) t.SetText(text);
  int size = t.fontSize();
  if (r.ReadOptional("fontSize", size) && !t.SetFontSize(size))
    r.Fail("fontSize", "must be above 0");
  ReadEnumName(r, "alignment", t.alignment, kAlignments);
  ReadGraphic(t, r);
}

const NameTable<Image::Type, 4> kImageTypes = {{"Simple", Image::Type::Simple},
                                               {"Sliced", Image::Type::Sliced},
                                               {"Tiled", Image::Type::Tiled},
                                               {"Filled", Image::Type::Filled}};
const NameTable<Image::FillMethod, 5> kFillMethods = {{"Horizontal", Image::FillMethod::Horizontal},
                                                      {"Vertical", Image::FillMethod::Vertical},
                                                      {"Radial90", Image::FillMethod::Radial90},
                                                      {"Radial180", Image::FillMethod::Radial180},
                                                      {"Radial360", Image::FillMethod::Radial360}};

void ReadImage(Image& i, FieldReader& r) {
  r.ReadOptional("sprite", i.sprite);
  ReadEnumName(r, "imageType", i.type, kImageTypes);
  ReadEnumName(r, "fillMethod", i.fillMethod, kFillMethods);
  float fill = i.fillAmount();
  if (ReadUnit(r, "fillAmount", fill)) i.SetFillAmount(fill);
  ReadGraphic(i, r);
}

void ReadCanvasGroup(CanvasGroup& g, FieldReader& r) {
  float alpha = g.alpha();
  if (ReadUnit(r, "alpha", alpha)) g.SetAlpha(alpha);
  r.ReadOptional("interactable", g.interactable);
  r.ReadOptional("blocksRaycasts", g.blocksRaycasts);
  r.ReadOptional("ignoreParentGroups", g.ignoreParentGroups);
  ReadEnabled(g, r);
}

const NameTable<Canvas::RenderMode, 3> kRenderModes = {
    {"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
    {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera},
    {"WorldSpace", Canvas::RenderMode::WorldSpace}};

void ReadCanvas(Canvas& c, FieldReader& r) {
  ReadEnumName(r, "renderMode", c.renderMode, kRenderModes);
  r.RefOptional("worldCamera", c.worldCamera);
  r.ReadOptional("sortingOrder", c.sortingOrder);
  r.ReadOptional("planeDistance", c.planeDistance);
  ReadEnabled(c, r);
}

void ReadButton(Button& b, FieldReader& r) {
  r.ReadOptional("interactable", b.interactable);
  ReadEnabled(b, r);
}

void ReadSlider(Slider& s, FieldReader& r) {
  float lo = s.minValue();
  float hi = s.maxValue();
  r.ReadOptional("minValue", lo);
  r.ReadOptional("maxValue", hi);
  if (r.ok() && !s.SetRange(lo, hi)) {
    r.Fail("maxValue", "must not be below minValue");
    return;
  }
  bool whole = s.wholeNumbers();
  if (r.ReadOptional("wholeNumbers", whole)) s.SetWholeNumbers(whole);
  float value = s.value();
  if (r.ReadOptional("value", value)) {
    if (value < lo || value > hi) {
      r.Fail("value", "must lie between minValue and maxValue");
      return;
    }
    s.SetValueWithoutNotify(value);
  }
  r.ReadOptional("interactable", s.interactable);
  ReadEnabled(s, r);
}

}  // namespace

bool RegisterUiComponents(ComponentRegistry& registry) {
  bool ok = registry.Register<RectTransform>("RectTransform", ReadRectTransform);
  ok = registry.Register<Text>("Text", ReadText) && ok;
  ok = registry.Register<Image>("Image", ReadImage) && ok;
  ok = registry.Register<CanvasGroup>("CanvasGroup", ReadCanvasGroup) && ok;
  ok = registry.Register<Canvas>("Canvas", ReadCanvas) && ok;
  ok = registry.Register<Button>("Button", ReadButton) && ok;
  ok = registry.Register<Slider>("Slider", ReadSlider) && ok;
  return ok;
}

}  // namespace engine
