#pragma once
// Draws a view transition at a moment of its run: the picture of the view taken when it
// began and the view's live content, moved with GSK transforms.
//
// Flip: the view turns about its vertical (from left / right) or horizontal (from top /
// bottom) middle axis in perspective; the old picture turns away over the first half,
// the live content turns in over the second, and behind it shows whatever lies under
// the view. Curl: GSK draws no bent surfaces, so the page-turn is a stiff sheet hinged
// at the top edge: on curl up the old picture swings up and away about that hinge in
// perspective, uncovering the live content lying flat beneath in the sheet's shadow, which
// lightens as the sheet lifts; on curl down the live content swings down over the old
// picture the same way, its shadow darkening the picture as it comes. Cross
// dissolve: the old picture fades out over the live content.
#include "platform/ui/view.hpp"

#include <functional>

typedef struct _GdkSnapshot GdkSnapshot;
typedef GdkSnapshot GtkSnapshot;
typedef struct _GskRenderNode GskRenderNode;

namespace twk {

void gtkAppendViewTransition(GtkSnapshot* snapshot, ViewTransitionStyle style, double progress, float width,
                             float height, GskRenderNode* before, const std::function<void(GtkSnapshot*)>& drawLive);

}  // namespace twk
