/*
 * Paints a list of draw items onto an SDL target, back to front, as pictures, flat panels or text.
 * Draw lays down the background, then sets each item's clip and hands it to DrawImage or DrawText,
 * which choose between plain copies for upright content and triangles for turned or partly filled
 * content. Bounds predicts the pixels an item covers by repeating the same placement steps, and
 * partial redraws rely on it to skip items. A change to how something is placed or clipped
 * therefore has to be made in both paths.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/ScreenObject.h"

namespace Engine {
namespace {

// Channels outside 0 to 1 are clamped before scaling, as the cast to a byte could not hold them;
// adding 0.5 rounds to nearest, so 0.5 becomes 128.
SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

Renderer::Renderer(SDL_Renderer* target, const std::string& imageFolder)
    : renderer(target), sprites(target, imageFolder), texts(target), shapes(target) {
  // Untextured fills and triangles take their blending from the renderer, so translucent panels
  // need this mode set.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  // If the target cannot be queried, panels are drawn as triangles, which works on either kind of
  // target.
  keepsShapes = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void Renderer::Draw(const std::vector<DrawItem>& items, Color background, const SDL_Rect* region) {
  SDL_Color bg = ToSdl(background);
  // The background is painted opaque, whatever alpha it was given.
  SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
  if (region) {
    // A clear ignores the clip: the region is filled instead.
    SDL_RenderSetClipRect(renderer, region);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer, region);
    // Blending must be back on before the items are drawn, or translucent panels would replace
    // what lies beneath them.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  } else {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderClear(renderer);
  }
  for (const DrawItem& item : items) {
    if (item.tint.a <= 0) continue;
    if (region) {
      SDL_Rect bounds = Bounds(item);
      // Items outside the region are left out before any drawing work; those that straddle its
      // edge are drawn and cut by the clip.
      if (!SDL_HasIntersection(&bounds, region)) continue;
    }
    SetClip(item, region);
    if (auto* image = dynamic_cast<const Image*>(item.graphic)) DrawImage(*image, item);
    else if (auto* text = dynamic_cast<const Text*>(item.graphic)) DrawText(*text, item);
  }
  // The clip stays set on the SDL renderer, so the last item's clip would otherwise confine
  // whatever is drawn next.
  SDL_RenderSetClipRect(renderer, nullptr);
}

void Renderer::SetClip(const DrawItem& item, const SDL_Rect* region) {
  // Without a clip of its own the item gets the region, and a null region turns clipping off.
  if (!item.clip) {
    SDL_RenderSetClipRect(renderer, region);
    return;
  }
  // The origin rounds down and the size rounds up separately: x 10.6 with w 20.2 gives 10 to 31.
  // Bounds uses the same rounding and must keep to it.
  SDL_Rect clip{static_cast<int>(std::floor(item.clip->x)), static_cast<int>(std::floor(item.clip->y)),
                static_cast<int>(std::ceil(item.clip->w)), static_cast<int>(std::ceil(item.clip->h))};
  if (region) SDL_IntersectRect(&clip, region, &clip);
  SDL_RenderSetClipRect(renderer, &clip);
}

SDL_Rect Renderer::Bounds(const DrawItem& item) {
  Rect r = DrawnRect(item);
  if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
    // Asks for the block with the same arguments as DrawText, so the measured block is the one
    // that gets drawn.
    auto block = texts.Render(*text, item.tint, static_cast<int>(r.w), static_cast<int>(r.h), item.place.pixelsPerUnit);
    if (!block.texture) return {};
    r = PlaceText(*text, r, block);
  }
  float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  // The box round a turned rectangle is found from the extremes of its four corners. Text turns
  // about the centre of its placed block, as it does in DrawQuad.
  if (item.place.rotation != 0) {
    float hw = r.w / 2, hh = r.h / 2;
    x0 = y0 = INFINITY;
    x1 = y1 = -INFINITY;
    for (SDL_FPoint p : {Turn(r, -hw, -hh, item.place.rotation), Turn(r, hw, -hh, item.place.rotation),
                         Turn(r, hw, hh, item.place.rotation), Turn(r, -hw, hh, item.place.rotation)}) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  if (item.clip) {
    x0 = std::max(x0, std::floor(item.clip->x));
    y0 = std::max(y0, std::floor(item.clip->y));
    x1 = std::min(x1, std::floor(item.clip->x) + std::ceil(item.clip->w));
    y1 = std::min(y1, std::floor(item.clip->y) + std::ceil(item.clip->h));
  }
  // An item wholly outside its clip ends with crossed edges and counts as drawing nothing.
  if (x1 <= x0 || y1 <= y0) return {};
  // Edges round outwards and gain one pixel: 10.2 to 20.5 becomes left 9 and width 13, which
  // covers pixels 9 to 21.
  int left = static_cast<int>(std::floor(x0)) - 1, top = static_cast<int>(std::floor(y0)) - 1;
  return {left, top, static_cast<int>(std::ceil(x1)) + 1 - left, static_cast<int>(std::ceil(y1)) + 1 - top};
}

Rect Renderer::PlaceText(const Text& text, Rect r, const TextRenderer::Block& block) const {
  int align = static_cast<int>(text.alignment);
  // The alignment number is read as row times three plus column: 5 gives h 2 and v 1, the right
  // edge at middle height.
  int h = align % 3, v = align / 3;
  float x = h == 0 ? r.x : h == 1 ? r.x + (r.w - block.w) / 2 : r.x + r.w - block.w;
  float y = v == 0 ? r.y : v == 1 ? r.y + (r.h - block.h) / 2 : r.y + r.h - block.h;
  // Whole-pixel positions keep the upright text copy from being resampled between pixels.
  return {std::round(x), std::round(y), static_cast<float>(block.w), static_cast<float>(block.h)};
}

void Renderer::DrawImage(const Image& image, const DrawItem& item) {
  Rect r = DrawnRect(item);
  if (r.w < 0.5f || r.h < 0.5f) return;
  // Without a fill method the fill amount is ignored and the whole image is drawn.
  float fill = image.fillMethod == Image::FillMethod::None ? 1.0f : std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (fill <= 0) return;
  SDL_Color color = ToSdl(item.tint);
  if (!image.sprite) {
    Rect part = r;
    if (image.fillMethod == Image::FillMethod::Horizontal) {
      part.w = r.w * fill;
      // Filling from the end keeps the right edge fixed: x 100, w 200 and fill 0.25 leave a part
      // 50 wide at x 250.
      if (image.fillOrigin == Image::Origin::End) part.x = r.x + r.w - part.w;
    } else if (image.fillMethod == Image::FillMethod::Vertical) {
      part.h = r.h * fill;
      // Start means the bottom here: y grows downwards, so the part is moved down until it meets
      // the lower edge.
      if (image.fillOrigin == Image::Origin::Start) part.y = r.y + r.h - part.h;
    }
    if (image.fillMethod == Image::FillMethod::Radial360)
      DrawRadial(nullptr, r, item.place.rotation, color, fill, image.fillOrigin == Image::Origin::Start);
    else
      DrawRounded(part, item.place.rotation, color, image.cornerRadius * item.place.pixelsPerUnit);
    return;
  }
  if (image.preserveAspect) {
    Vec2 natural = sprites.NaturalSize(image.sprite.name);
    if (natural.x > 0 && natural.y > 0) {
      // The smaller scale fits both sides: a 200x100 picture in a 100x100 box gets 0.5 and is
      // drawn 100x50, centred with 25 pixels free above and below. An unknown natural size leaves
      // the box as it is.
      float s = std::min(r.w / natural.x, r.h / natural.y);
      Vec2 c = r.Center();
      r = {c.x - natural.x * s / 2, c.y - natural.y * s / 2, natural.x * s, natural.y * s};
    }
  }
  // The picture is requested at its rounded drawn size, which is what lets DrawUpright copy it
  // without scaling.
  SDL_Texture* texture = sprites.Get(image.sprite.name, static_cast<int>(std::lround(r.w)),
                                     static_cast<int>(std::lround(r.h)));
  if (!texture) return;
  switch (image.fillMethod) {
    case Image::FillMethod::None:
      if (item.place.rotation == 0) DrawUpright(texture, r, color);
      else DrawQuad(texture, r, item.place.rotation, color);
      break;
    case Image::FillMethod::Horizontal: {
      Rect part = r;
      part.w = r.w * fill;
      if (image.fillOrigin == Image::Origin::End) part.x = r.x + r.w - part.w;
      // Crop the picture, not squeeze it: the texture coordinates follow the part.
      SDL_Vertex v[4];
      // With fill 0.25 from the end, u runs from 0.75 to 1, the right quarter of the picture.
      float u0 = image.fillOrigin == Image::Origin::End ? 1 - fill : 0;
      float u1 = u0 + fill;
      SDL_FPoint p[4] = {{part.x, part.y}, {part.x + part.w, part.y}, {part.x + part.w, part.y + part.h},
                         {part.x, part.y + part.h}};
      float uv[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
      for (int i = 0; i < 4; ++i) v[i] = {p[i], color, {uv[i][0], uv[i][1]}};
      int idx[6] = {0, 1, 2, 0, 2, 3};
      // The six indices split the quad into two triangles along the diagonal from corner 0 to
      // corner 2.
      SDL_RenderGeometry(renderer, texture, v, 4, idx, 6);
      break;
    }
    case Image::FillMethod::Vertical: {
      Rect part = r;
      part.h = r.h * fill;
      float v0 = 0, v1 = fill;
      if (image.fillOrigin == Image::Origin::Start) {
        part.y = r.y + r.h - part.h;
        // Texture v also grows downwards, so a bottom fill of 0.25 shows v from 0.75 to 1.
        v0 = 1 - fill;
        v1 = 1;
      }
      SDL_Vertex v[4] = {{{part.x, part.y}, color, {0, v0}},
                         {{part.x + part.w, part.y}, color, {1, v0}},
                         {{part.x + part.w, part.y + part.h}, color, {1, v1}},
                         {{part.x, part.y + part.h}, color, {0, v1}}};
      int idx[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer, texture, v, 4, idx, 6);
      break;
    }
    case Image::FillMethod::Radial360:
      DrawRadial(texture, r, item.place.rotation, color, fill, image.fillOrigin == Image::Origin::Start);
      break;
  }
}

void Renderer::DrawUpright(SDL_Texture* texture, Rect r, SDL_Color color) {
  // The picture was drawn at this size: copied pixel for pixel, which a
  // software target does as a plain blit instead of a stretch.
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  SDL_Rect dst{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), w, h};
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  SDL_RenderCopy(renderer, texture, nullptr, &dst);
  // The modulation belongs to the texture, not to this one copy, so it is reset for the next use
  // of the same texture.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
}

// The default u1 and v0 show the whole texture. The colour multiplies it through the vertices, so
// white leaves it unchanged.
void Renderer::DrawQuad(SDL_Texture* texture, Rect r, float rotation, SDL_Color color, float u1, float v0) {
  float hw = r.w / 2, hh = r.h / 2;
  SDL_Vertex v[4] = {{Turn(r, -hw, -hh, rotation), color, {0, v0}},
                     {Turn(r, hw, -hh, rotation), color, {u1, v0}},
                     {Turn(r, hw, hh, rotation), color, {u1, 1}},
                     {Turn(r, -hw, hh, rotation), color, {0, 1}}};
  int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer, texture, v, 4, idx, 6);
}

void Renderer::DrawRadial(SDL_Texture* texture, Rect r, float rotation, SDL_Color color, float fill, bool clockwise) {
  // A fan from the centre, starting at the top; points beyond the corners
  // are pushed out to the rectangle's edge so the picture is cut, not bent.
  const int steps = std::max(8, static_cast<int>(64 * fill));
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  float hw = r.w / 2, hh = r.h / 2;
  v.push_back({Turn(r, 0, 0, rotation), color, {0.5f, 0.5f}});
  for (int i = 0; i <= steps; ++i) {
    // The angle runs from the top to the filled share of a full turn: a fill of 0.25 takes 16
    // steps over 90 degrees. Small fills still get 8 steps.
    float a = fill * 2 * 3.14159265f * i / steps;
    float dx = std::sin(a) * (clockwise ? 1 : -1), dy = -std::cos(a);
    // Stretches the direction until its longer component is 1, which puts it on the edge: at 45
    // degrees k is about 1.414 and the point is the corner. Sine and cosine are never both zero,
    // so the division holds.
    float k = 1 / std::max(std::abs(dx), std::abs(dy));
    float x = dx * k * hw, y = dy * k * hh;
    v.push_back({Turn(r, x, y, rotation), color, {0.5f + x / r.w, 0.5f + y / r.h}});
    // Vertex 0 is the centre, so step i has just added vertex i + 1; the first step has no
    // predecessor and makes no triangle.
    if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
  }
  SDL_RenderGeometry(renderer, texture, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void Renderer::DrawRounded(Rect r, float rotation, SDL_Color color, float radius) {
  // Corners may not overlap: a radius of 50 on a 100x20 panel becomes 10. RoundedFan does not
  // check this itself.
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
  if (radius < 0.5f && rotation == 0) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_FRect f{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(renderer, &f);
    return;
  }
  // At whole pixels an upright panel is the same picture wherever it lies.
  bool whole = r.x == std::round(r.x) && r.y == std::round(r.y) && r.w == std::round(r.w) && r.h == std::round(r.h);
  if (keepsShapes && rotation == 0 && whole) {
    // A null picture is no error here: the panel falls through to the triangles below.
    if (SDL_Texture* shape = shapes.Rounded(static_cast<int>(r.w), static_cast<int>(r.h), radius, color)) {
      SDL_Rect dst{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
      SDL_RenderCopy(renderer, shape, nullptr, &dst);
      return;
    }
  }
  Fan fan = RoundedFan(r, rotation, color, radius);
  SDL_RenderGeometry(renderer, nullptr, fan.vertices.data(), static_cast<int>(fan.vertices.size()),
                     fan.indices.data(), static_cast<int>(fan.indices.size()));
}

void Renderer::DrawText(const Text& text, const DrawItem& item) {
  Rect r = DrawnRect(item);
  // The tint goes into the block's texture here, which is why the turned copy below uses white
  // vertices; another tint there would colour the text twice.
  auto block = texts.Render(text, item.tint, static_cast<int>(r.w), static_cast<int>(r.h), item.place.pixelsPerUnit);
  if (!block.texture) return;
  Rect placed = PlaceText(text, r, block);
  if (item.place.rotation == 0) {
    SDL_FRect dst{placed.x, placed.y, placed.w, placed.h};
    SDL_RenderCopyF(renderer, block.texture, nullptr, &dst);
  } else {
    DrawQuad(block.texture, placed, item.place.rotation, {255, 255, 255, 255});
  }
}

}  // namespace Engine
