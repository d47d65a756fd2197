#pragma once

// What a page draws: placed items, and the list of them a page holds. A pagination after a
// keystroke leaves most pages as they were, so a page's list is shared between the paginations
// that hold the same page: copying a page copies a reference, and a list is copied only when one
// holder changes it (copy on write). An Enter or a Backspace that joins two blocks moves the
// block and layout indices of every page after it, and the furniture layouts of every page
// before it: such a page keeps the shared list and reads its items through the moves
// (`ItemShift`), and its page number and revision header, which a pagination places anew on
// every page, are held beside the list rather than in it. Reading is safe from any number of
// threads at once; a list is never changed while another holder shares it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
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

// Whether an item of this kind belongs to a block (the others' block is 0).
constexpr bool has_block(PlacedItemKind kind) {
    return kind == PlacedItemKind::Lines || kind == PlacedItemKind::More ||
           kind == PlacedItemKind::ContinuedCue || kind == PlacedItemKind::SceneNumber ||
           kind == PlacedItemKind::RevisionMark;
}

// Placed after a page's other items, once the pages are known: the page number and the
// revision header.
constexpr bool is_page_furniture(PlacedItemKind kind) {
    return kind == PlacedItemKind::PageNumber || kind == PlacedItemKind::RevisionHeader;
}

// How the items of a list read on one page after edits moved the indices they hold. Layout
// indices fall in three stretches, by where the list was made: the blocks' layouts below
// `title_from`, the title page's up to `pass_from`, and the furniture the pass made from there
// on. Each stretch moves by its own amount; the revision mark's layout `star`, one of the pass's,
// reads as `star_to`. The block of an item that has one moves by `block`.
struct ItemShift {
    static constexpr std::uint64_t no_star = std::numeric_limits<std::uint64_t>::max();

    std::int64_t block = 0;
    std::int64_t block_layouts = 0;
    std::int64_t title_layouts = 0;
    std::int64_t pass_layouts = 0;
    std::uint64_t title_from = 0;
    std::uint64_t pass_from = 0;
    std::uint64_t star = no_star;
    std::uint64_t star_to = no_star;

    bool is_identity() const {
        return block == 0 && block_layouts == 0 && title_layouts == 0 && pass_layouts == 0 &&
               (star == no_star || star_to == star);
    }
    PlacedItem apply(PlacedItem item) const {
        if (has_block(item.kind)) {
            item.block = static_cast<std::uint64_t>(static_cast<std::int64_t>(item.block) + block);
        }
        std::int64_t by = pass_layouts;
        if (item.layout < title_from) {
            by = block_layouts;
        } else if (item.layout < pass_from) {
            by = title_layouts;
        } else if (item.layout == star) {
            item.layout = star_to;
            return item;
        }
        item.layout = static_cast<std::uint64_t>(static_cast<std::int64_t>(item.layout) + by);
        return item;
    }

    bool operator==(const ItemShift&) const = default;
};

// A page's items in drawing order, read as a vector is read, except that an item is read by
// value: the list's own items, each through the page's shift, then the page furniture held
// beside them.
class PlacedItems {
public:
    using value_type = PlacedItem;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = PlacedItem;
        using difference_type = std::ptrdiff_t;
        using reference = PlacedItem;
        struct pointer {
            PlacedItem item;
            const PlacedItem* operator->() const { return &item; }
        };

        const_iterator() = default;
        const_iterator(const PlacedItems* items, std::size_t at) : m_items(items), m_at(at) {}
        PlacedItem operator*() const { return (*m_items)[m_at]; }
        pointer operator->() const { return {**this}; }
        PlacedItem operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        const_iterator& operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --m_at;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            m_at = static_cast<std::size_t>(static_cast<difference_type>(m_at) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        auto operator<=>(const const_iterator& other) const { return m_at <=> other.m_at; }

    private:
        const PlacedItems* m_items = nullptr;
        std::size_t m_at = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    PlacedItems() = default;
    PlacedItems(std::vector<PlacedItem> items)
        : m_items(items.empty() ? nullptr
                                : std::make_shared<std::vector<PlacedItem>>(std::move(items))) {
        m_list_size = m_items ? m_items->size() : 0;
        count_furniture();
    }
    PlacedItems(std::initializer_list<PlacedItem> items)
        : PlacedItems(std::vector<PlacedItem>(items)) {}

    std::size_t size() const { return list_size() + m_tail_size; }
    bool empty() const { return size() == 0; }
    PlacedItem operator[](std::size_t i) const {
        const std::size_t n = list_size();
        if (i >= n) {
            return m_tail[i - n];
        }
        return m_shifted ? m_shift.apply((*m_items)[i]) : (*m_items)[i];
    }
    PlacedItem front() const { return (*this)[0]; }
    PlacedItem back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Changing an item of the list, or adding one after the page furniture, first copies a list
    // another page shares, or one read through a shift. The page furniture held beside the list
    // changes in place.
    PlacedItem& operator[](std::size_t i) {
        const std::size_t n = list_size();
        if (i >= n) {
            return m_tail[i - n];
        }
        return own()[i];
    }
    void push_back(const PlacedItem& item) {
        if (m_tail_size < m_tail.size() && (m_tail_size > 0 || is_page_furniture(item.kind))) {
            m_tail[m_tail_size++] = item;
            return;
        }
        std::vector<PlacedItem>& list = own();
        list.insert(list.end(), m_tail.begin(), m_tail.begin() + m_tail_size);
        m_tail_size = 0;
        list.push_back(item);
        m_list_size = list.size();
        count_furniture();
    }
    void pop_back() {
        if (m_tail_size > 0) {
            --m_tail_size;
            return;
        }
        own().pop_back();
        --m_list_size;
        count_furniture();
    }
    void reserve(std::size_t n) { own().reserve(n); }
    void clear() {
        m_items.reset();
        m_list_size = 0;
        m_shift = {};
        m_shifted = false;
        m_tail_size = 0;
        m_list_furniture = 0;
    }
    template <class It> void append(It first, It last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    // The items up to the page furniture placed last, read through `shift` after this list's
    // own shift: the same list, not a copy of it.
    PlacedItems shifted(const ItemShift& shift) const;
    // The page's shift (the identity for a list read as it is).
    const ItemShift& shift() const { return m_shift; }
    // The items before the page furniture placed last.
    std::size_t pass_size() const { return list_size() - m_list_furniture; }

    // Whether the two hold the very same list, read the same way, with the same furniture (and
    // so the same items, without comparing them).
    bool shares(const PlacedItems& other) const {
        return m_items == other.m_items && m_shift == other.m_shift &&
               m_tail_size == other.m_tail_size &&
               std::equal(m_tail.begin(), m_tail.begin() + m_tail_size, other.m_tail.begin());
    }
    // Whether the two hold the very same list, however each reads it.
    bool shares_list(const PlacedItems& other) const {
        return m_items != nullptr && m_items == other.m_items;
    }

    bool operator==(const PlacedItems& other) const {
        return shares(other) || (size() == other.size() && std::equal(begin(), end(), other.begin()));
    }

private:
    // Kept beside the list, so that reading a page's furniture does not reach into the list.
    std::size_t list_size() const { return m_list_size; }
    std::vector<PlacedItem>& own() {
        if (!m_items) {
            m_items = std::make_shared<std::vector<PlacedItem>>();
        } else if (m_shifted) {
            auto moved = std::make_shared<std::vector<PlacedItem>>();
            moved->reserve(m_items->size() + 2);
            for (const PlacedItem& item : *m_items) {
                moved->push_back(m_shift.apply(item));
            }
            m_items = std::move(moved);
        } else if (m_items.use_count() > 1) {
            m_items = std::make_shared<std::vector<PlacedItem>>(*m_items);
        }
        m_shift = {};
        m_shifted = false;
        return *m_items;
    }
    void count_furniture() {
        m_list_furniture = 0;
        if (m_items) {
            for (auto it = m_items->rbegin(); it != m_items->rend() && is_page_furniture(it->kind);
                 ++it) {
                ++m_list_furniture;
            }
        }
    }

    std::shared_ptr<std::vector<PlacedItem>> m_items;
    std::size_t m_list_size = 0;
    ItemShift m_shift;
    bool m_shifted = false;
    std::uint8_t m_tail_size = 0;
    // Page furniture at the end of the list itself (a list built whole, not by the pass).
    std::uint32_t m_list_furniture = 0;
    std::array<PlacedItem, 2> m_tail{};
};

inline PlacedItems PlacedItems::shifted(const ItemShift& shift) const {
    PlacedItems out;
    if (!m_items || pass_size() == 0) {
        return out;
    }
    if (m_list_furniture > 0) {
        // A list that holds its furniture is copied without it.
        for (std::size_t i = 0; i < pass_size(); ++i) {
            out.push_back(shift.apply((*this)[i]));
        }
        return out;
    }
    out.m_items = m_items;
    out.m_list_size = m_list_size;
    if (!m_shifted) {
        out.m_shift = shift;
    } else {
        // The two shifts one after the other, in the stretches of the list's own indices: each
        // stretch of this list's shift lands in the same stretch of `shift`'s.
        out.m_shift = m_shift;
        out.m_shift.block += shift.block;
        out.m_shift.block_layouts += shift.block_layouts;
        out.m_shift.title_layouts += shift.title_layouts;
        out.m_shift.pass_layouts += shift.pass_layouts;
        if (m_shift.star != ItemShift::no_star) {
            PlacedItem star;
            star.kind = PlacedItemKind::RevisionMark;
            star.layout = m_shift.star_to;
            out.m_shift.star_to = shift.apply(star).layout;
        }
    }
    out.m_shifted = !out.m_shift.is_identity();
    if (!out.m_shifted) {
        out.m_shift = {};
    }
    return out;
}

} // namespace darv::layout
