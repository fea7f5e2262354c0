/*
 * Small value types for vectors, colours and rectangles. Their operations return new values and
 * leave the operands alone, and == compares components exactly, with no tolerance.
 */
#pragma once

#include <cmath>

namespace Engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const {
    float l = Length();
    // A zero vector gives a zero vector back instead of a division by zero.
    return l > 0 ? Vec3{x / l, y / l, z / l} : Vec3{};
  }
  bool operator==(const Vec3&) const = default;
};

/// Colour with components from 0 to 1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  bool operator==(const Color&) const = default;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  /// From 0xRRGGBB and an alpha from 0 to 1.
  static constexpr Color Hex(unsigned rgb, float alpha = 1) {
    // 0xFF8000 gives r = 255/255 = 1, g = 128/255, about 0.502, and b = 0.
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
  }
};

/// Axis-aligned rectangle: x, y is the top-left corner in screen pixels.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  // The left and top edges belong to the rectangle, the right and bottom ones do not: with x = 0
  // and w = 10, 0 is inside and 10 is outside.
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  Rect Intersect(const Rect& o) const {
    float l = std::fmax(x, o.x), t = std::fmax(y, o.y);
    float r = std::fmin(x + w, o.x + o.w), b = std::fmin(y + h, o.y + o.h);
    // Rectangles that do not overlap give size 0, never a negative one: spans 0 to 10 and 20 to 25
    // give l = 20, r = 10 and a width of 0.
    return {l, t, std::fmax(0.0f, r - l), std::fmax(0.0f, b - t)};
  }
};

constexpr float DEG2RAD = 3.14159265358979f / 180.0f;

}  // namespace Engine
