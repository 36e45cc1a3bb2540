/*
 * Keeps texts in the order written, with a browse index into them; an add resets that index even
 * when the text itself is not kept.
 */
#include "app/ui/TextHistory.h"

void TextHistory::add(const std::string& text) {
    if (!text.empty() && (texts_.empty() || texts_.back() != text)) texts_.push_back(text);
    resetBrowse();
}

bool TextHistory::previous(std::string& entry) {
    if (browse_ == 0) return false;
    --browse_;
    entry = texts_[browse_];
    return true;
}

void TextHistory::next(std::string& entry) {
    if (browse_ < texts_.size()) ++browse_;
    entry = browse_ < texts_.size() ? texts_[browse_] : std::string();
}
