/*
 * Flattens the object tree into a back-to-front list of graphics, and provides the hit test and
 * digests for its items. A Walker gathers world graphics in one list and those of each canvas in
 * another; CollectDrawList sorts and joins them. EventSystem reads the same list backwards, so the
 * graphic drawn on top is also the first to be offered a tap.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"

namespace Engine {
namespace {

struct Walker {
  std::vector<DrawItem> world;
  std::vector<std::pair<Canvas*, std::vector<DrawItem>>> canvases;

  void Visit(Transform* t, std::vector<DrawItem>* into, std::optional<Rect> clip) {
    ScreenObject& o = t->object;
    // Returning here leaves out the whole subtree, not just this object.
    if (!o.IsActiveSelf() || o.IsDestroyed()) return;
    // Only a walk still in the world list opens a canvas. One nested in another canvas adds to the
    // outer list in tree order, and its own sorting order has no effect.
    if (into == &world) {
      if (auto* canvas = o.Get<Canvas>(); canvas && canvas->IsEnabled()) {
        std::vector<DrawItem> items;
        AddWithChildren(t, &items, clip);
        canvases.push_back({canvas, std::move(items)});
        return;
      }
    }
    AddWithChildren(t, into, clip);
  }

  void AddWithChildren(Transform* t, std::vector<DrawItem>* into, std::optional<Rect> clip) {
    ScreenObject& o = t->object;
    ScreenPlacement place = PlaceOnScreen(*t);
    auto* button = o.Get<Button>();
    // The state reaches only graphics on the button's own object; those of its children keep their
    // colour.
    Color state = button ? button->StateTint() : Color::White();
    for (const auto& c : o.Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->IsEnabled()) continue;
      Color tint{g->color.r * state.r, g->color.g * state.g, g->color.b * state.b, g->color.a * state.a};
      into->push_back({g, place, clip, tint});
    }
    // Set after the object's own graphics were added, so the mask clips its descendants but not
    // itself. Nested masks narrow the clip to their intersection.
    if (o.Get<RectMask>()) clip = clip ? clip->Intersect(place.rect) : place.rect;
    for (Transform* child : t->Children()) Visit(child, into, clip);
  }
};

}  // namespace

std::vector<DrawItem> CollectDrawList() {
  Walker w;
  for (Transform* root : Runtime::Get().Roots()) w.Visit(root, &w.world, std::nullopt);
  // The sort must be stable, so that graphics of equal order stay in tree order.
  std::stable_sort(w.world.begin(), w.world.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.graphic->sortingOrder < b.graphic->sortingOrder; });
  std::stable_sort(w.canvases.begin(), w.canvases.end(),
                   [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
  // Canvases below zero are backdrops behind the world; the rest lie on top.
  std::vector<DrawItem> out;
  for (auto& [canvas, items] : w.canvases)
    if (canvas->sortingOrder < 0) out.insert(out.end(), items.begin(), items.end());
  out.insert(out.end(), w.world.begin(), w.world.end());
  for (auto& [canvas, items] : w.canvases)
    if (canvas->sortingOrder >= 0) out.insert(out.end(), items.begin(), items.end());
  return out;
}

namespace {

// FNV-1a over the bytes of each value given.
struct Digest {
  std::uint64_t value = 1469598103934665603ull;

  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    // Structs are refused because their padding bytes may differ between equal values.
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& s) {
    // The length goes first, so that the end of a string cannot be confused with the start of the
    // next value.
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  void Add(Rect r) {
    for (float f : {r.x, r.y, r.w, r.h}) Add(f);
  }
  void Add(Color c) {
    for (float f : {c.r, c.g, c.b, c.a}) Add(f);
  }
};

}  // namespace

std::uint64_t Fingerprint(const DrawItem& item) {
  Digest d;
  // The address makes two graphics with equal settings count as different.
  d.Add(reinterpret_cast<std::uintptr_t>(item.graphic));
  d.Add(DrawnRect(item));
  d.Add(item.place.rotation);
  d.Add(item.place.pixelsPerUnit);
  // Adding the flag first keeps an item without a clip apart from one with a clip.
  d.Add(item.clip.has_value());
  if (item.clip) d.Add(*item.clip);
  d.Add(item.tint);
  // A new Image or Text setting that changes the picture must be added here too, or changing it
  // would leave the digest the same.
  if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
    d.Add(image->sprite.name);
    d.Add(image->fillMethod);
    d.Add(image->fillOrigin);
    d.Add(image->fillAmount);
    d.Add(image->cornerRadius);
    d.Add(image->preserveAspect);
  } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
    d.Add(text->text);
    d.Add(text->fontSize);
    d.Add(text->bold);
    d.Add(text->richText);
    d.Add(text->alignment);
    d.Add(text->wrap);
    d.Add(text->autoShrink);
    d.Add(text->lineSpacing);
  }
  return d.value;
}

std::uint64_t Fingerprint(const std::vector<DrawItem>& items, Color background) {
  Digest d;
  d.Add(Screen::width);
  d.Add(Screen::height);
  d.Add(background);
  d.Add(items.size());
  for (const DrawItem& item : items) d.Add(Fingerprint(item));
  return d.value;
}

Rect DrawnRect(const DrawItem& item) {
  const Rect& r = item.place.rect;
  // Only an upright item is rounded: an x of 10.4 becomes 10, one of 10.6 becomes 11.
  if (item.place.rotation != 0) return r;
  return {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
}

bool HitsItem(const DrawItem& item, Vec2 p) {
  if (item.clip && !item.clip->Contains(p)) return false;
  const Rect& r = item.place.rect;
  Vec2 c = r.Center();
  // Turn the point into the rectangle's unrotated frame (screen y points down).
  float a = item.place.rotation * DEG2RAD;
  float dx = p.x - c.x, dy = p.y - c.y;
  // At a rotation of 90 a point 10 pixels above the centre has dx 0 and dy -10, which gives lx 10
  // and ly 0, so it is tested against half the width.
  float lx = dx * std::cos(a) - dy * std::sin(a);
  float ly = dx * std::sin(a) + dy * std::cos(a);
  return std::abs(lx) <= r.w / 2 && std::abs(ly) <= r.h / 2;
}

}  // namespace Engine
