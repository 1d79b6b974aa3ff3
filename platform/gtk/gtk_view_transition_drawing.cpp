#include "platform/gtk/gtk_view_transition_drawing.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace twk {
namespace {

// The viewer's distance from the view, in view widths (or heights): near enough for the
// turn to read as depth, far enough that the near edge does not swell past the window.
constexpr float kPerspectiveDepth = 2.5f;
// How dark the page beneath a curling sheet is while the sheet still lies close over it.
constexpr float kCurlShade = 0.45f;

// Turns what `draw` draws by `degrees` about the axis through (originX, originY).
void drawTurned(GtkSnapshot* snapshot, float originX, float originY, float depth, float degrees,
                const graphene_vec3_t* axis, const std::function<void(GtkSnapshot*)>& draw) {
  gtk_snapshot_save(snapshot);
  const graphene_point3d_t origin = GRAPHENE_POINT3D_INIT(originX, originY, 0);
  const graphene_point3d_t back = GRAPHENE_POINT3D_INIT(-originX, -originY, 0);
  GskTransform* turn = gsk_transform_translate_3d(nullptr, &origin);
  turn = gsk_transform_perspective(turn, depth);
  turn = gsk_transform_rotate_3d(turn, degrees, axis);
  turn = gsk_transform_translate_3d(turn, &back);
  gtk_snapshot_transform(snapshot, turn);
  gsk_transform_unref(turn);
  draw(snapshot);
  gtk_snapshot_restore(snapshot);
}

void shade(GtkSnapshot* snapshot, float width, float height, float darkness) {
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
  const GdkRGBA color{0, 0, 0, darkness};
  gtk_snapshot_append_color(snapshot, &color, &bounds);
}

}  // namespace

void gtkAppendViewTransition(GtkSnapshot* snapshot, ViewTransitionStyle style, double progress, float width,
                             float height, GskRenderNode* before, const std::function<void(GtkSnapshot*)>& drawLive) {
  const float t = static_cast<float>(std::clamp(progress, 0.0, 1.0));
  auto drawBefore = [before](GtkSnapshot* s) { gtk_snapshot_append_node(s, before); };
  switch (style) {
    case ViewTransitionStyle::FlipFromLeft:
    case ViewTransitionStyle::FlipFromRight:
    case ViewTransitionStyle::FlipFromTop:
    case ViewTransitionStyle::FlipFromBottom: {
      const bool vertical = style == ViewTransitionStyle::FlipFromLeft || style == ViewTransitionStyle::FlipFromRight;
      const float sign =
          style == ViewTransitionStyle::FlipFromLeft || style == ViewTransitionStyle::FlipFromBottom ? 1.f : -1.f;
      const graphene_vec3_t* axis = vertical ? graphene_vec3_y_axis() : graphene_vec3_x_axis();
      const float depth = kPerspectiveDepth * (vertical ? width : height);
      if (t < 0.5f)
        drawTurned(snapshot, width / 2, height / 2, depth, sign * 180 * t, axis, drawBefore);
      else
        drawTurned(snapshot, width / 2, height / 2, depth, sign * 180 * (t - 1), axis, drawLive);
      return;
    }
    case ViewTransitionStyle::CurlUp:
    case ViewTransitionStyle::CurlDown: {
      const bool up = style == ViewTransitionStyle::CurlUp;
      // The sheet's angle from lying flat: up to a little past upright, so it leaves the view.
      const float lift = up ? t : 1 - t;
      const float degrees = -100 * lift;
      // The page lying flat is in the sheet's shadow, which lightens as the sheet lifts away.
      // (Shading the sheet itself would make GSK draw it offscreen first, every frame.)
      (up ? drawLive : drawBefore)(snapshot);
      shade(snapshot, width, height, kCurlShade * (1 - lift));
      drawTurned(snapshot, width / 2, 0, kPerspectiveDepth * height, degrees, graphene_vec3_x_axis(),
                 up ? std::function<void(GtkSnapshot*)>(drawBefore) : drawLive);
      return;
    }
    case ViewTransitionStyle::CrossDissolve:
      drawLive(snapshot);
      gtk_snapshot_push_opacity(snapshot, 1 - t);
      drawBefore(snapshot);
      gtk_snapshot_pop(snapshot);
      return;
  }
}

}  // namespace twk
