#pragma once

// An array of values kept in immutable chunks that copies share. A pagination holds one entry per
// block (its layout, its offset map, its first page); after a keystroke the next pagination
// differs from the previous one in a few entries, so it takes the previous one's chunks over and
// makes new chunks only around the entries it replaced. Copying an array copies its chunk list,
// not its values.
//
// Chunks are written only while one array holds them: a chunk another copy shares is copied
// before a change, so no change is ever seen through another array, on any thread. Reading is
// safe from any number of threads at once.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace darv::layout {

template <class T> class SharedArray {
public:
    using value_type = T;
    using size_type = std::size_t;

    // Values per chunk when an array is built by appending.
    static constexpr std::size_t chunk_size = 256;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const SharedArray* array, std::size_t chunk, std::size_t at)
            : m_array(array), m_chunk(chunk), m_at(at) {}
        const T& operator*() const { return (*m_array->m_chunks[m_chunk])[m_at]; }
        const T* operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++m_at == m_array->m_chunks[m_chunk]->size()) {
                ++m_chunk;
                m_at = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& other) const {
            return m_chunk == other.m_chunk && m_at == other.m_at;
        }

    private:
        const SharedArray* m_array = nullptr;
        std::size_t m_chunk = 0;
        std::size_t m_at = 0;
    };
    using iterator = const_iterator;

    SharedArray() = default;
    SharedArray(std::vector<T> values) { append_values(std::move(values)); }
    SharedArray(std::size_t count, const T& value) { assign(count, value); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](std::size_t i) const {
        assert(i < m_size);
        const auto [chunk, at] = locate(i);
        return (*m_chunks[chunk])[at];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return m_chunks.back()->back(); }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_chunks.size(), 0}; }

    bool operator==(const SharedArray& other) const {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }

    void set(std::size_t i, T value) {
        assert(i < m_size);
        const auto [chunk, at] = locate(i);
        own(chunk)[at] = std::move(value);
    }
    void push_back(T value) {
        if (m_chunks.empty() || m_chunks.back()->size() >= chunk_size) {
            add_chunk(std::make_shared<std::vector<T>>());
            m_chunks.back()->reserve(chunk_size);
        }
        own(m_chunks.size() - 1).push_back(std::move(value));
        ++m_ends.back();
        ++m_size;
    }
    void reserve(std::size_t) {}
    void clear() {
        m_chunks.clear();
        m_ends.clear();
        m_size = 0;
        m_uniform = true;
    }
    void assign(std::size_t count, const T& value) {
        clear();
        for (std::size_t i = 0; i < count; ++i) {
            push_back(value);
        }
    }
    void resize(std::size_t count, const T& value = T{}) {
        if (count <= m_size) {
            replace(count, m_size - count, {});
        }
        while (m_size < count) {
            push_back(value);
        }
    }

    // Values [first, end) of `other` appended, whole chunks shared rather than copied.
    void append(const SharedArray& other, std::size_t first, std::size_t end) {
        assert(first <= end && end <= other.m_size);
        while (first < end) {
            const auto [chunk, at] = other.locate(first);
            const std::size_t in_chunk = other.m_chunks[chunk]->size();
            const std::size_t take = std::min(in_chunk - at, end - first);
            if (at == 0 && take == in_chunk && (m_chunks.empty() || m_chunks.back()->size() > 0)) {
                add_chunk(other.m_chunks[chunk]);
                m_ends.back() += take;
                m_size += take;
            } else {
                for (std::size_t k = 0; k < take; ++k) {
                    push_back((*other.m_chunks[chunk])[at + k]);
                }
            }
            first += take;
        }
    }

    // Replaces `removed` values at `first` by `values`. Only the chunks holding the replaced
    // values are made anew; the others stay shared.
    void replace(std::size_t first, std::size_t removed, std::vector<T> values) {
        assert(first <= m_size && removed <= m_size - first);
        if (removed == values.size()) {
            for (std::size_t k = 0; k < removed; ++k) {
                set(first + k, std::move(values[k]));
            }
            return;
        }
        // The chunks [a, b) hold the replaced values (or the value at `first`): their values
        // around the replaced ones and the new values make new chunks in their place.
        std::size_t a = m_chunks.size();
        std::size_t start_a = m_size;
        if (first < m_size) {
            a = locate(first).first;
            start_a = m_ends[a] - m_chunks[a]->size();
        } else if (!m_chunks.empty()) {
            a = m_chunks.size() - 1;
            start_a = m_ends[a] - m_chunks[a]->size();
        }
        std::size_t b = a;
        const std::size_t last = first + removed;
        while (b < m_chunks.size() && (b == a || m_ends[b - 1] < last)) {
            ++b;
        }
        std::vector<T> middle;
        middle.reserve((b > a ? m_ends[b - 1] - start_a : 0) - removed + values.size());
        for (std::size_t c = a; c < b; ++c) {
            const std::size_t begin_c = m_ends[c] - m_chunks[c]->size();
            for (std::size_t k = 0; k < m_chunks[c]->size(); ++k) {
                const std::size_t i = begin_c + k;
                if (i == first) {
                    std::move(values.begin(), values.end(), std::back_inserter(middle));
                }
                if (i < first || i >= last) {
                    middle.push_back((*m_chunks[c])[k]);
                }
            }
        }
        if (first >= (b > a ? m_ends[b - 1] : start_a)) {
            std::move(values.begin(), values.end(), std::back_inserter(middle));
        }
        std::vector<std::shared_ptr<std::vector<T>>> made;
        for (std::size_t at = 0; at < middle.size(); at += chunk_size) {
            const std::size_t n = std::min(chunk_size, middle.size() - at);
            auto chunk = std::make_shared<std::vector<T>>();
            chunk->reserve(n);
            std::move(middle.begin() + static_cast<std::ptrdiff_t>(at),
                      middle.begin() + static_cast<std::ptrdiff_t>(at + n),
                      std::back_inserter(*chunk));
            made.push_back(std::move(chunk));
        }
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(a),
                       m_chunks.begin() + static_cast<std::ptrdiff_t>(b));
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(a), made.begin(),
                        made.end());
        m_size = m_size - removed + values.size();
        rebuild_ends();
    }

private:
    std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
        if (m_uniform) {
            return {i / chunk_size, i % chunk_size};
        }
        const std::size_t chunk = static_cast<std::size_t>(
            std::upper_bound(m_ends.begin(), m_ends.end(), i) - m_ends.begin());
        return {chunk, i - (m_ends[chunk] - m_chunks[chunk]->size())};
    }
    // The chunk, copied first when another array shares it.
    std::vector<T>& own(std::size_t chunk) {
        if (m_chunks[chunk].use_count() > 1) {
            m_chunks[chunk] = std::make_shared<std::vector<T>>(*m_chunks[chunk]);
        }
        return *m_chunks[chunk];
    }
    void add_chunk(std::shared_ptr<std::vector<T>> chunk) {
        if (!m_chunks.empty() && m_chunks.back()->size() != chunk_size) {
            m_uniform = false;
        }
        m_ends.push_back(m_size);
        m_chunks.push_back(std::move(chunk));
    }
    void append_values(std::vector<T> values) {
        for (T& value : values) {
            push_back(std::move(value));
        }
    }
    void rebuild_ends() {
        m_ends.resize(m_chunks.size());
        std::size_t end = 0;
        m_uniform = true;
        for (std::size_t c = 0; c < m_chunks.size(); ++c) {
            end += m_chunks[c]->size();
            m_ends[c] = end;
            if (c + 1 < m_chunks.size() && m_chunks[c]->size() != chunk_size) {
                m_uniform = false;
            }
        }
        // An empty chunk left by a replacement would stop iteration short of the end.
        assert(std::none_of(m_chunks.begin(), m_chunks.end(),
                            [](const auto& chunk) { return chunk->empty(); }));
    }

    // Chunks are never empty (iteration relies on it), and m_ends[c] is the index after chunk
    // c's last value. The array is uniform when every chunk but the last holds chunk_size
    // values: an index then finds its chunk by division.
    std::vector<std::shared_ptr<std::vector<T>>> m_chunks;
    std::vector<std::size_t> m_ends;
    std::size_t m_size = 0;
    bool m_uniform = true;
};

} // namespace darv::layout
