/*
 * Writes the screen to a PNG, either by reading back a live renderer or by drawing the scene
 * afresh into memory; a failed surface, renderer, read or save returns false with SDL's message in
 * `error`.
 */
#include "engine/backend/Snapshot.h"

#include <SDL_image.h>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

bool SaveRendererSnapshot(SDL_Renderer* renderer, const std::string& file, std::string& error) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  // Pixels are read from the viewport, which a shaking view moves partly
  // off the output: read the whole output, then give the viewport back.
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer, &viewport);
  SDL_RenderSetViewport(renderer, nullptr);
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
  SDL_RenderSetViewport(renderer, &viewport);
  // After a failed read the save is skipped, so no picture of unread pixels is written.
  ok = ok && IMG_SavePNG(surface, file.c_str()) == 0;
  if (!ok) error = SDL_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

bool SaveSoftwareSnapshot(const std::string& imageFolder, const std::string& file, std::string& error) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Screen::width, Screen::height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
  if (!software) {
    error = SDL_GetError();
    SDL_FreeSurface(surface);
    return false;
  }
  {
    // The block ends this Renderer's life before its SDL target is destroyed, because its shape
    // cache destroys textures of that target in its destructor.
    Renderer renderer(software, imageFolder);
    renderer.Draw(CollectDrawList(), Camera::main() ? Camera::main()->backgroundColor : Color::Hex(0x1B1036));
    // Carries out the drawing still queued, so the surface holds the finished frame before it is
    // saved.
    SDL_RenderPresent(software);
  }
  SDL_DestroyRenderer(software);
  bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
  if (!ok) error = SDL_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace Engine
