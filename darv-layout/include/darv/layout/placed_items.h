#pragma once

// What a page draws: placed items, and the list of them a page holds. A pagination after a
// keystroke leaves most pages as they were, so a page's list is shared between the paginations
// that hold the same page: copying a page copies a reference, and a list is copied only when one
// holder changes it (copy on write). Reading is safe from any number of threads at once; a list
// is never changed while another holder shares it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace darv::layout {

enum class PlacedItemKind : std::uint8_t {
    Lines = 0,        // lines of a block's own layout
    More = 1,         // "(MORE)" under a speech that breaks
    ContinuedCue = 2, // the cue repeated with "(CONT'D)" on the next page
    SceneNumber = 3,
    PageNumber = 4,
    TitleText = 5,
    RevisionMark = 6,   // "*" beside a revised line
    RevisionHeader = 7, // the revision name at the top of a page
};

// Lines [first_line, end_line) of one layout, with the layout's origin at (x, y) on the page.
struct PlacedItem {
    PlacedItemKind kind = PlacedItemKind::Lines;
    std::uint64_t block = 0;  // meaningful for Lines, More, ContinuedCue, SceneNumber, RevisionMark
    std::uint64_t layout = 0; // index into PaginatedScript::layouts
    std::uint64_t first_line = 0;
    std::uint64_t end_line = 0;
    float x = 0;
    float y = 0;

    bool operator==(const PlacedItem&) const = default;
};

// A page's items in drawing order, read as a vector is read.
class PlacedItems {
public:
    using value_type = PlacedItem;
    using size_type = std::size_t;
    using const_iterator = const PlacedItem*;
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    PlacedItems() = default;
    PlacedItems(std::vector<PlacedItem> items)
        : m_items(items.empty() ? nullptr
                                : std::make_shared<std::vector<PlacedItem>>(std::move(items))) {}
    PlacedItems(std::initializer_list<PlacedItem> items)
        : PlacedItems(std::vector<PlacedItem>(items)) {}

    std::size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    const PlacedItem& operator[](std::size_t i) const { return (*m_items)[i]; }
    const PlacedItem& front() const { return m_items->front(); }
    const PlacedItem& back() const { return m_items->back(); }
    const_iterator begin() const { return m_items ? m_items->data() : nullptr; }
    const_iterator end() const { return m_items ? m_items->data() + m_items->size() : nullptr; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Changing an item, or the list, first copies a list another page shares.
    PlacedItem& operator[](std::size_t i) { return own()[i]; }
    void push_back(const PlacedItem& item) { own().push_back(item); }
    void pop_back() { own().pop_back(); }
    void reserve(std::size_t n) { own().reserve(n); }
    void clear() { m_items.reset(); }
    template <class It> void append(It first, It last) { own().insert(own().end(), first, last); }

    // Whether the two hold the very same list (and so the same items, without comparing them).
    bool shares(const PlacedItems& other) const { return m_items == other.m_items; }

    bool operator==(const PlacedItems& other) const {
        return shares(other) || (size() == other.size() && std::equal(begin(), end(), other.begin()));
    }

private:
    std::vector<PlacedItem>& own() {
        if (!m_items) {
            m_items = std::make_shared<std::vector<PlacedItem>>();
        } else if (m_items.use_count() > 1) {
            m_items = std::make_shared<std::vector<PlacedItem>>(*m_items);
        }
        return *m_items;
    }

    std::shared_ptr<std::vector<PlacedItem>> m_items;
};

} // namespace darv::layout
