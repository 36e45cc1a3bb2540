#include "app/ui/PanelLinks.h"

PanelLinks& PanelLinks::instance() {
    static PanelLinks links;
    return links;
}
