// svgpreview: rasterises every SVG picture of a folder through SDL2_image, the same
// rasteriser the app uses, and writes one PNG contact sheet. Each picture appears
// twice, on a dark and on a light cell, with its name and size under it, so a
// picture that only works on one kind of background is seen at once.
//
//   svgpreview [--scale F] [--size WxH] [--only PREFIX] [--width PX] FOLDER OUT.png
//
// Each file is also checked for what the rasteriser silently drops or gets wrong: text,
// filters, clip paths, masks, patterns, <use>, stylesheets, embedded images, a root
// without viewBox/width/height or whose width/height disagree with the viewBox, and
// bounding-box gradients with plain-number coordinates (nanosvg reads those as user
// units, so such a gradient comes out as one flat colour; use percentages).
//
// Exit code 0 when every picture loaded and passed the checks, 1 when one failed (a
// picture that did not load is drawn as a red cell; every problem is named on standard
// error), 2 on a usage or output error.

#include <SDL.h>
#include <SDL_image.h>

#include "LabelFont.h"
#include "SvgCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace svgpreview;

constexpr int Pad = 8;
constexpr int LabelScale = 2;
constexpr int LabelH = GlyphH * LabelScale + 6;

constexpr Uint32 SheetRgb = 0x101014;
constexpr Uint32 DarkRgb = 0x2A1850;
constexpr Uint32 LightRgb = 0xECE8F4;
constexpr Uint32 LabelRgb = 0xC8C8D0;
constexpr Uint32 FailRgb = 0xC01030;

struct Options {
    float scale = 1.0f;
    int forcedW = 0;
    int forcedH = 0;
    std::string only;
    int sheetWidth = 2000;
    fs::path folder;
    fs::path output;
};

struct Picture {
    std::string name;
    SDL_Surface* surface = nullptr;  // null when the file did not load
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
};

Uint32 MapRgb(const SDL_Surface* s, Uint32 rgb) {
    return SDL_MapRGB(s->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void FillRect(SDL_Surface* s, int x, int y, int w, int h, Uint32 rgb) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, MapRgb(s, rgb));
}

int TextWidth(std::string_view text) {
    return static_cast<int>(text.size()) * (GlyphW + 1) * LabelScale;
}

void DrawText(SDL_Surface* s, int x, int y, std::string_view text, Uint32 rgb) {
    for (char c : text) {
        if (const Glyph* g = FindGlyph(c)) {
            for (int row = 0; row < GlyphH; ++row) {
                for (int col = 0; col < GlyphW; ++col) {
                    if (g->rows[row][col] == '#') {
                        FillRect(s, x + col * LabelScale, y + row * LabelScale, LabelScale, LabelScale, rgb);
                    }
                }
            }
        }
        x += (GlyphW + 1) * LabelScale;
    }
}

bool ParseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

bool ParseArgs(int argc, char** argv, Options& opt) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--scale" && hasValue) {
            opt.scale = std::strtof(argv[++i], nullptr);
            if (opt.scale <= 0.0f) return false;
        } else if (arg == "--size" && hasValue) {
            if (!ParseSize(argv[++i], opt.forcedW, opt.forcedH)) return false;
        } else if (arg == "--only" && hasValue) {
            opt.only = argv[++i];
        } else if (arg == "--width" && hasValue) {
            opt.sheetWidth = std::atoi(argv[++i]);
            if (opt.sheetWidth < 64) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) return false;
    opt.folder = positional[0];
    opt.output = positional[1];
    return true;
}

// Orders "avatar_2" before "avatar_10" so numbered families stay together.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            long na = std::stol(a.substr(i, ie - i));
            long nb = std::stol(b.substr(j, je - j));
            if (na != nb) return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

// Loads at the forced size, or at the picture's own size times the scale. The own size
// comes from a first load without a size, which nanosvg takes from width/height.
SDL_Surface* LoadPicture(const fs::path& file, const Options& opt) {
    int w = opt.forcedW;
    int h = opt.forcedH;
    if (w == 0) {
        SDL_Surface* natural = IMG_Load(file.string().c_str());
        if (!natural) return nullptr;
        w = std::max(1, static_cast<int>(std::lround(natural->w * opt.scale)));
        h = std::max(1, static_cast<int>(std::lround(natural->h * opt.scale)));
        SDL_FreeSurface(natural);
    }
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return surface;
}

bool ReadFile(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

int CellWidth(const Picture& p) {
    return std::max(2 * p.w + 3 * Pad, TextWidth(p.name) + 2 * Pad);
}

int CellHeight(const Picture& p) {
    return p.h + 2 * Pad + LabelH;
}

// Shelf packing: pictures in name order, left to right, a new row when one is full.
int Layout(std::vector<Picture>& pictures, int sheetWidth, int& usedWidth) {
    int x = Pad, y = Pad, rowH = 0;
    usedWidth = 0;
    for (Picture& p : pictures) {
        int cw = CellWidth(p);
        if (x > Pad && x + cw > sheetWidth) {
            x = Pad;
            y += rowH + Pad;
            rowH = 0;
        }
        p.x = x;
        p.y = y;
        x += cw + Pad;
        rowH = std::max(rowH, CellHeight(p));
        usedWidth = std::max(usedWidth, x);
    }
    return y + rowH + Pad;
}

void DrawCell(SDL_Surface* sheet, Picture& p) {
    int halfW = p.w + Pad + Pad / 2;
    FillRect(sheet, p.x, p.y, halfW, p.h + 2 * Pad, DarkRgb);
    FillRect(sheet, p.x + halfW, p.y, halfW, p.h + 2 * Pad, LightRgb);
    for (int half = 0; half < 2; ++half) {
        SDL_Rect dst{p.x + Pad + half * halfW, p.y + Pad, p.w, p.h};
        if (p.surface) {
            SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(p.surface, nullptr, sheet, &dst);
        } else {
            FillRect(sheet, dst.x, dst.y, dst.w, dst.h, FailRgb);
        }
    }
    DrawText(sheet, p.x, p.y + p.h + 2 * Pad + 4, p.name, p.surface ? LabelRgb : FailRgb);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: svgpreview [--scale F] [--size WxH] [--only PREFIX] [--width PX] FOLDER OUT.png\n");
        return 2;
    }
    if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "svgpreview: cannot start SDL2_image: %s\n", SDL_GetError());
        return 2;
    }

    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(opt.folder, ec)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".svg" && path.stem().string().rfind(opt.only, 0) == 0) {
            files.push_back(path);
        }
    }
    if (ec) {
        std::fprintf(stderr, "svgpreview: cannot read %s: %s\n", opt.folder.string().c_str(), ec.message().c_str());
        return 2;
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return NaturalLess(a.stem().string(), b.stem().string()); });
    if (files.empty()) {
        std::fprintf(stderr, "svgpreview: no SVG pictures in %s\n", opt.folder.string().c_str());
        return 2;
    }

    bool allLoaded = true;  // and every file passed the checks
    std::vector<Picture> pictures;
    for (const fs::path& file : files) {
        std::string text;
        if (!ReadFile(file, text)) {
            std::fprintf(stderr, "svgpreview: cannot read %s\n", file.string().c_str());
            allLoaded = false;
        }
        for (const std::string& problem : CheckSvg(text)) {
            std::fprintf(stderr, "svgpreview: %s %s\n", file.string().c_str(), problem.c_str());
            allLoaded = false;
        }
        Picture p;
        p.surface = LoadPicture(file, opt);
        if (p.surface) {
            p.w = p.surface->w;
            p.h = p.surface->h;
        } else {
            std::fprintf(stderr, "svgpreview: %s did not load: %s\n", file.string().c_str(), IMG_GetError());
            allLoaded = false;
            p.w = p.h = 64;
        }
        p.name = file.stem().string() + " " + std::to_string(p.w) + "x" + std::to_string(p.h);
        pictures.push_back(std::move(p));
    }

    int usedWidth = 0;
    int height = Layout(pictures, opt.sheetWidth, usedWidth);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, usedWidth, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!sheet) {
        std::fprintf(stderr, "svgpreview: cannot make a %dx%d sheet: %s\n", usedWidth, height, SDL_GetError());
        return 2;
    }
    FillRect(sheet, 0, 0, sheet->w, sheet->h, SheetRgb);
    for (Picture& p : pictures) {
        DrawCell(sheet, p);
        std::printf("%-28s at %d,%d\n", p.name.c_str(), p.x, p.y);
    }

    int rc = allLoaded ? 0 : 1;
    if (IMG_SavePNG(sheet, opt.output.string().c_str()) != 0) {
        std::fprintf(stderr, "svgpreview: cannot write %s: %s\n", opt.output.string().c_str(), IMG_GetError());
        rc = 2;
    }
    for (Picture& p : pictures) SDL_FreeSurface(p.surface);
    SDL_FreeSurface(sheet);
    IMG_Quit();
    SDL_Quit();
    return rc;
}
