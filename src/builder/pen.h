// Drawing on a canvas in coordinates of 1/32 of the picture, so that one
// design serves every size a picture is drawn at (the view's depths).
#pragma once

#include <algorithm>

#include "builder/canvas.h"

namespace builder {

struct Pen {
  Canvas& c;
  int X(double v) const { return static_cast<int>(v * (c.width - 1) / 32.0 + 0.5); }
  int Y(double v) const { return static_cast<int>(v * (c.height - 1) / 32.0 + 0.5); }
  void Fill(double x1, double y1, double x2, double y2, int colour) { c.Fill(X(x1), Y(y1), X(x2), Y(y2), colour); }
  void Frame(double x1, double y1, double x2, double y2, int colour) { c.Frame(X(x1), Y(y1), X(x2), Y(y2), colour); }
  void Line(double x1, double y1, double x2, double y2, int colour) { c.Line(X(x1), Y(y1), X(x2), Y(y2), colour); }
  // A line a few pixels thick, for limbs that must show at the far depths.
  void Thick(double x1, double y1, double x2, double y2, int colour) {
    Line(x1, y1, x2, y2, colour);
    c.Line(X(x1) + 1, Y(y1), X(x2) + 1, Y(y2), colour);
  }
  void Oval(double cx, double cy, double rx, double ry, int colour, bool filled = true) {
    c.Ellipse(X(cx), Y(cy), std::max(1, X(rx)), std::max(1, Y(ry)), colour, filled);
  }
  // A filled triangle, row by row.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, int colour) {
    const int y1 = Y(std::min({ay, by, cy})), y2 = Y(std::max({ay, by, cy}));
    const double px[3] = {ax, bx, cx}, py[3] = {ay, by, cy};
    for (int y = y1; y <= y2; ++y) {
      const double v = y * 32.0 / std::max(1, c.height - 1);
      double lo = 1e9, hi = -1e9;
      for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if ((py[i] <= v && py[j] >= v) || (py[j] <= v && py[i] >= v)) {
          const double t = py[j] == py[i] ? 0 : (v - py[i]) / (py[j] - py[i]);
          const double x = px[i] + t * (px[j] - px[i]);
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
      if (lo <= hi) c.Fill(X(lo), y, X(hi), y, colour);
    }
  }
};

}  // namespace builder
