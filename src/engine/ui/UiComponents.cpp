/*
 * Fills UI components from the fields of a scene file. RegisterUiComponents pairs type names with
 * reader functions, each of which gets a component and a FieldReader. A reader copies the fields
 * that are present into the component, so an absent field leaves the value the component already
 * had, and then usually hands over to a shared reader for the common fields, ending with
 * "enabled". Values that break a rule are reported through FieldReader::Fail under the field's
 * name. Where one setting bears on another, as a slider's range does on its value, the order of
 * reading matters.
 */
#include "engine/ui/UiComponents.h"

#include <string>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

// The row count is part of the array type, so ReadEnumName deduces it from the table it is given.
// N must match the rows written: more rows than N do not compile, while fewer leave a null name at
// the end that the search would compare against.
template <typename E, size_t N>
using NameTable = std::pair<const char*, E>[N];

// An enumeration written by name; an unknown name fails listing the known ones.
template <typename E, size_t N>
void ReadEnumName(FieldReader& r, std::string_view field, E& out, const NameTable<E, N>& names) {
  // An absent field is no error: out keeps its value, which is how a component's own default
  // survives.
  if (!r.Has(field)) return;
  std::string text;
  if (!r.Read(field, text)) return;
  std::string known;
  // The match is exact, so "filled" does not find "Filled". Names passed on the way are gathered
  // for the message, which is used only when the search reaches the end: "Diagonal" looked up in
  // kAxes ends with "expected one of Horizontal, Vertical".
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

// Common last step of ReadText and ReadImage; it goes on to "enabled", so those readers must not
// read that field themselves.
void ReadGraphic(Graphic& g, FieldReader& r) {
  r.ReadOptional("color", g.color);
  r.ReadOptional("raycastTarget", g.raycastTarget);
  ReadEnabled(g, r);
}

// Values in [0, 1] from a file are checked, not clamped: a value outside is a content fault.
bool ReadUnit(FieldReader& r, std::string_view field, float& out) {
  // False means either absent or out of range, so callers apply the value only on true. By the
  // time the range is checked out is already overwritten: a file value of 1.5 leaves 1.5 in it,
  // which is why callers with a setter pass a local copy.
  if (!r.ReadOptional(field, out)) return false;
  // Both ends are accepted. NaN fails both comparisons and is therefore reported too.
  if (out >= 0.0f && out <= 1.0f) return true;
  r.Fail(field, "must lie between 0 and 1");
  return false;
}

// Unlike the other readers here, this one does not look at "enabled". Anchors and pivot are taken
// as written, with no range check.
void ReadRectTransform(RectTransform& t, FieldReader& r) {
  r.ReadOptional("anchoredPosition", t.anchoredPosition);
  r.ReadOptional("sizeDelta", t.sizeDelta);
  r.ReadOptional("anchorMin", t.anchorMin);
  r.ReadOptional("anchorMax", t.anchorMax);
  r.ReadOptional("pivot", t.pivot);
}

// Also used for a layout group's childAlignment, so that field and Text's alignment must keep the
// same enumeration type for ReadEnumName to compile.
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
  // The && keeps the setter from running when the field is absent; a size the setter refuses is
  // reported against the field.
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

// The fill fields are read whatever the image type is, so a "Simple" image may carry a fillMethod
// and fillAmount without an error.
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

// Shared by ReadSlider and ReadScrollbar, so a name added here becomes valid in both.
const NameTable<FillDirection, 4> kDirections = {{"LeftToRight", FillDirection::LeftToRight},
                                                 {"RightToLeft", FillDirection::RightToLeft},
                                                 {"BottomToTop", FillDirection::BottomToTop},
                                                 {"TopToBottom", FillDirection::TopToBottom}};

void ReadSlider(Slider& s, FieldReader& r) {
  ReadEnumName(r, "direction", s.direction, kDirections);
  r.RefOptional("fillRect", s.fillRect);
  r.RefOptional("handleRect", s.handleRect);
  // Both limits start from the component's present range, so a file may give just one of them and
  // the other still takes part in the checks below.
  float lo = s.minValue();
  float hi = s.maxValue();
  r.ReadOptional("minValue", lo);
  r.ReadOptional("maxValue", hi);
  // The limits are applied together, after both are read: going from 0..1 to 5..10 one end at a
  // time would pass through the reversed range 5..1. If something has already failed, the range is
  // left alone and no second message is added.
  if (r.ok() && !s.SetRange(lo, hi)) {
    r.Fail("maxValue", "must not be below minValue");
    return;
  }
  bool whole = s.wholeNumbers();
  if (r.ReadOptional("wholeNumbers", whole)) s.SetWholeNumbers(whole);
  float value = s.value();
  if (r.ReadOptional("value", value)) {
    // Checked against the range just read, ends included: with 0..10, a value of 10 passes and 12
    // is reported. This has to follow the range step, or the value would be judged by the old
    // limits.
    if (value < lo || value > hi) {
      r.Fail("value", "must lie between minValue and maxValue");
      return;
    }
    s.SetValueWithoutNotify(value);
  }
  r.ReadOptional("interactable", s.interactable);
  ReadEnabled(s, r);
}

void ReadSelectable(Selectable& s, FieldReader& r) {
  r.ReadOptional("interactable", s.interactable);
  ReadEnabled(s, r);
}

void ReadToggle(Toggle& t, FieldReader& r) {
  bool on = t.isOn();
  // Loaded state goes in through the WithoutNotify setter, as it does for the slider, scrollbar
  // and input field; a notifying one would present loading as a change of value.
  if (r.ReadOptional("isOn", on)) t.SetIsOnWithoutNotify(on);
  r.RefOptional("graphic", t.graphic);
  ReadSelectable(t, r);
}

// The step count goes in before the value, so the value setter already finds it in place; keep
// that order when adding fields.
void ReadScrollbar(Scrollbar& s, FieldReader& r) {
  ReadEnumName(r, "direction", s.direction, kDirections);
  r.RefOptional("handleRect", s.handleRect);
  float size = s.size();
  if (ReadUnit(r, "size", size)) s.SetSize(size);
  int steps = s.numberOfSteps();
  if (r.ReadOptional("numberOfSteps", steps)) {
    if (steps < 0) r.Fail("numberOfSteps", "must not be negative");
    s.SetNumberOfSteps(steps);
  }
  float value = s.value();
  if (ReadUnit(r, "value", value)) s.SetValueWithoutNotify(value);
  ReadSelectable(s, r);
}

const NameTable<InputField::ContentType, 4> kContentTypes = {
    {"Standard", InputField::ContentType::Standard},
    {"IntegerNumber", InputField::ContentType::IntegerNumber},
    {"DecimalNumber", InputField::ContentType::DecimalNumber},
    {"Alphanumeric", InputField::ContentType::Alphanumeric}};

// Content type and character limit are applied ahead of the text, so the text setter runs with
// both in place.
void ReadInputField(InputField& f, FieldReader& r) {
  ReadEnumName(r, "contentType", f.contentType, kContentTypes);
  int limit = f.characterLimit();
  if (r.ReadOptional("characterLimit", limit)) {
    if (limit < 0) r.Fail("characterLimit", "must not be negative");
    f.SetCharacterLimit(limit);
  }
  std::string text;
  if (r.ReadOptional("text", text)) f.SetTextWithoutNotify(text);
  r.RefOptional("textComponent", f.textComponent);
  r.RefOptional("placeholder", f.placeholder);
  ReadSelectable(f, r);
}

// Common last step of the linear and grid layout readers.
void ReadLayoutGroupBase(LayoutGroup& g, FieldReader& r) {
  r.ReadOptional("padding", g.padding);
  ReadEnumName(r, "childAlignment", g.childAlignment, kAlignments);
  ReadEnabled(g, r);
}

// Takes the shared base class, which lets one function serve both the horizontal and the vertical
// group.
void ReadLinearLayoutGroup(HorizontalOrVerticalLayoutGroup& g, FieldReader& r) {
  r.ReadOptional("spacing", g.spacing);
  r.ReadOptional("childControlWidth", g.childControlWidth);
  r.ReadOptional("childControlHeight", g.childControlHeight);
  r.ReadOptional("childForceExpandWidth", g.childForceExpandWidth);
  r.ReadOptional("childForceExpandHeight", g.childForceExpandHeight);
  ReadLayoutGroupBase(g, r);
}

const NameTable<GridLayoutGroup::Axis, 2> kAxes = {
    {"Horizontal", GridLayoutGroup::Axis::Horizontal},
    {"Vertical", GridLayoutGroup::Axis::Vertical}};
const NameTable<GridLayoutGroup::Constraint, 3> kConstraints = {
    {"Flexible", GridLayoutGroup::Constraint::Flexible},
    {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
    {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}};

void ReadGridLayoutGroup(GridLayoutGroup& g, FieldReader& r) {
  r.ReadOptional("cellSize", g.cellSize);
  r.ReadOptional("spacing", g.spacing);
  ReadEnumName(r, "startAxis", g.startAxis, kAxes);
  ReadEnumName(r, "constraint", g.constraint, kConstraints);
  // The count is checked whenever it is written, even under "Flexible", so a file with
  // constraintCount 0 fails in each mode.
  if (r.ReadOptional("constraintCount", g.constraintCount) && g.constraintCount < 1)
    r.Fail("constraintCount", "must be at least 1");
  ReadLayoutGroupBase(g, r);
}

const NameTable<CanvasScaler::ScaleMode, 2> kScaleModes = {
    {"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
    {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}};

void ReadCanvasScaler(CanvasScaler& c, FieldReader& r) {
  ReadEnumName(r, "uiScaleMode", c.uiScaleMode, kScaleModes);
  // Written as a negated "above 0" rather than "0 or below", so that NaN is refused as well.
  if (r.ReadOptional("scaleFactor", c.scaleFactor) && !(c.scaleFactor > 0.0f))
    r.Fail("scaleFactor", "must be above 0");
  // One bad side is enough to fail: 1920 by 0 is reported just as 0 by 0 is.
  if (r.ReadOptional("referenceResolution", c.referenceResolution) &&
      !(c.referenceResolution.x > 0.0f && c.referenceResolution.y > 0.0f))
    r.Fail("referenceResolution", "both sides must be above 0");
  // Read straight into the field, with no setter between, so the result of ReadUnit is not needed
  // here.
  ReadUnit(r, "matchWidthOrHeight", c.matchWidthOrHeight);
  ReadEnabled(c, r);
}

}  // namespace

bool RegisterUiComponents(ComponentRegistry& registry) {
  bool ok = registry.Register<RectTransform>("RectTransform", ReadRectTransform);
  // The call stands to the left of && ok, so it runs even after an earlier name was refused. With
  // ok first, one clash would skip the registrations that follow.
  ok = registry.Register<Text>("Text", ReadText) && ok;
  ok = registry.Register<Image>("Image", ReadImage) && ok;
  ok = registry.Register<CanvasGroup>("CanvasGroup", ReadCanvasGroup) && ok;
  ok = registry.Register<Canvas>("Canvas", ReadCanvas) && ok;
  ok = registry.Register<Button>("Button", ReadButton) && ok;
  ok = registry.Register<Slider>("Slider", ReadSlider) && ok;
  ok = registry.Register<CanvasScaler>("CanvasScaler", ReadCanvasScaler) && ok;
  ok = registry.Register<Toggle>("Toggle", ReadToggle) && ok;
  ok = registry.Register<Scrollbar>("Scrollbar", ReadScrollbar) && ok;
  ok = registry.Register<InputField>("InputField", ReadInputField) && ok;
  ok = registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", ReadLinearLayoutGroup) &&
       ok;
  ok = registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup", ReadLinearLayoutGroup) && ok;
  ok = registry.Register<GridLayoutGroup>("GridLayoutGroup", ReadGridLayoutGroup) && ok;
  ok = registry.Register<DragArea>("DragArea", [](DragArea& d, FieldReader& r) {
    r.ReadOptional("useDragThreshold", d.useDragThreshold);
    ReadEnabled(d, r);
  }) && ok;
  // Registered with no reader, so this module reads no fields for it, "enabled" included.
  ok = registry.Register<UIFormLogic>("UIFormLogic") && ok;
  return ok;
}

}  // namespace engine
