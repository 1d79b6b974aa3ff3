#include "platform/gtk/gtk_popover.hpp"

#include "platform/foundation/log.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/gtk_view_backing.hpp"
#include "platform/ui/popover_controller.hpp"
#include "platform/ui/view.hpp"

#include <gtk/gtk.h>

#include <cmath>

namespace twk {
namespace {

struct ShownPopover {
  std::weak_ptr<PopoverController> controller;
  GtkWidget* popover = nullptr;  // one reference of ours
  bool closing = false;
};

// The bubble sits opposite the first side the arrow may point to, in this order.
GtkPositionType positionFor(unsigned arrowDirections) {
  if (arrowDirections & PopoverArrowDirectionUp) return GTK_POS_BOTTOM;
  if (arrowDirections & PopoverArrowDirectionDown) return GTK_POS_TOP;
  if (arrowDirections & PopoverArrowDirectionLeft) return GTK_POS_RIGHT;
  if (arrowDirections & PopoverArrowDirectionRight) return GTK_POS_LEFT;
  return GTK_POS_BOTTOM;
}

int rounded(double value) { return static_cast<int>(std::lround(value)); }

void close(const std::shared_ptr<ShownPopover>& shown) {
  if (shown->closing) return;
  shown->closing = true;
  gtk_popover_popdown(GTK_POPOVER(shown->popover));
  // The content's widgets belong to its views' backings, which let them go on detaching.
  gtk_popover_set_child(GTK_POPOVER(shown->popover), nullptr);
  if (auto controller = shown->controller.lock()) GtkViewBacking::detach(*controller->contentView());
  // The popover may be in the middle of its own signal: it leaves its parent on a later turn.
  g_idle_add_once(
      [](gpointer popover) {
        if (gtk_widget_get_parent(GTK_WIDGET(popover))) gtk_widget_unparent(GTK_WIDGET(popover));
        g_object_unref(popover);
      },
      shown->popover);
}

}  // namespace

std::function<void()> presentGtkPopover(const std::shared_ptr<PopoverController>& controller) {
  auto anchorView = controller->anchorView();
  auto anchor = anchorView ? std::dynamic_pointer_cast<GtkViewBacking>(anchorView->backing()) : nullptr;
  if (!anchor) {
    twk::log("A popover was asked for over a view that is not on screen; it is not shown.");
    return [] {};
  }
  const Size size = controller->popoverContentSize();
  GtkWidget* content = GtkViewBacking::attach(*controller->contentView(), nullptr)->widget();
  gtk_widget_set_size_request(content, rounded(size.width), rounded(size.height));

  auto shown = std::make_shared<ShownPopover>();
  shown->controller = controller;
  shown->popover = GTK_WIDGET(g_object_ref_sink(gtk_popover_new()));
  GtkPopover* popover = GTK_POPOVER(shown->popover);
  gtk_popover_set_child(popover, content);
  gtk_widget_set_parent(shown->popover, anchor->widget());
  const Rect rect = controller->anchorRect();
  const GdkRectangle pointingTo{rounded(rect.origin.x), rounded(rect.origin.y), std::max(1, rounded(rect.size.width)),
                                std::max(1, rounded(rect.size.height))};
  gtk_popover_set_pointing_to(popover, &pointingTo);
  gtk_popover_set_position(popover, positionFor(controller->permittedArrowDirections()));
  glib::connect(popover, "closed", G_CALLBACK(+[](GtkPopover*, gpointer data) {
                  auto shown = glib::unboxed<std::shared_ptr<ShownPopover>>(data);
                  if (shown->closing) return;
                  // A person closed it: the controller runs its closer (below) and tells its target.
                  if (auto controller = shown->controller.lock()) {
                    controller->dismissedByPerson();
                  } else {
                    close(shown);
                  }
                }),
                shown);
  gtk_popover_popup(popover);
  return [shown] { close(shown); };
}

}  // namespace twk
