#include <darv/layout/shape_cache.h>

#include "harfbuzz_function.h"

#include <hb.h>
#include <hb-ot.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace darv::layout {
namespace {

std::atomic<bool> g_enabled{true};
std::atomic<std::uint64_t> g_hits{0};
std::atomic<std::uint64_t> g_misses{0};
std::atomic<std::uint64_t> g_slices{0};

// Characters of context HarfBuzz keeps on each side of a buffer.
constexpr int context_chars = 5;
// Past this many results a shard starts again; a whole script's words fit many times over.
constexpr std::size_t shard_limit = 1 << 14;
constexpr std::size_t shard_count = 32;

struct Glyphs {
    std::vector<hb_glyph_info_t> infos; // clusters relative to the first input cluster
    std::vector<hb_glyph_position_t> positions;
};

struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Glyphs>> map;
};

std::array<Shard, shard_count>& shards() {
    static std::array<Shard, shard_count> s;
    return s;
}

// The context HarfBuzz holds for the buffer this thread is filling, tracked the way
// hb_buffer_add_utf8 sets it: a fresh buffer has none; text added to a buffer without characters
// and from an offset past 0 sets the context before; every call sets the context after.
struct Context {
    hb_buffer_t* buffer = nullptr;
    bool known = false;
    std::string before;
    std::string after;
    // The whole text the buffer's characters were taken from (one call added them all).
    const char* text = nullptr;
    std::size_t text_length = 0;
    bool one_piece = false; // one call added all the characters
    bool mixed = false;     // calls over different texts
};
thread_local Context t_context;

// This thread's last shaping of a left-to-right text that the cache does not keep, for the
// parts of it Pango shapes again. Pango shapes each run of a paragraph whole, then, line by
// line, the part of it on the line and the rest after it; each part is a slice of the whole
// shaping wherever HarfBuzz marks the cut as safe to break (HB_GLYPH_FLAG_UNSAFE_TO_BREAK
// unset at the first glyph on either side), which by HarfBuzz's contract is exactly what
// shaping the part alone with its context gives.
struct LastShaping {
    bool valid = false;
    hb_font_t* font = nullptr; // see font_identity
    hb_face_t* face = nullptr;
    unsigned int font_serial = 0;
    std::string settings; // scale, size, variations, buffer properties and features
    std::string text;     // the whole text the characters came from
    std::vector<hb_glyph_info_t> input;
    std::vector<hb_glyph_info_t> infos;
    std::vector<hb_glyph_position_t> positions;
};
thread_local LastShaping t_last;

hb_user_data_key_t face_id_key;

// An identity of a face's font data, the same in every font map that loads the same file: a
// 64-bit FNV-1a hash of the whole file mixed with its length and the face index. Computed once
// per face object and kept on it. 0 for a face without data.
std::uint64_t face_id(hb_face_t* face) {
    if (void* found = hb_face_get_user_data(face, &face_id_key)) {
        return *static_cast<std::uint64_t*>(found);
    }
    hb_blob_t* blob = hb_face_reference_blob(face);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned int i = 0; i < length; ++i) {
        h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    }
    hb_blob_destroy(blob);
    if (length == 0) {
        return 0;
    }
    h ^= (std::uint64_t(length) << 20) ^ hb_face_get_index(face);
    h = h == 0 ? 1 : h;
    auto* stored = new std::uint64_t(h);
    if (!hb_face_set_user_data(
            face, &face_id_key, stored, [](void* p) { delete static_cast<std::uint64_t*>(p); },
            false)) {
        delete stored; // an inert face, or another thread got there first: still the same value
    }
    return h;
}

template <typename T>
void put(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What of the font decides a shaping: its scale, size, slant and variation coordinates.
void put_font(std::string& key, hb_font_t* font) {
    int x_scale = 0;
    int y_scale = 0;
    hb_font_get_scale(font, &x_scale, &y_scale);
    unsigned int x_ppem = 0;
    unsigned int y_ppem = 0;
    hb_font_get_ppem(font, &x_ppem, &y_ppem);
    put(key, x_scale);
    put(key, y_scale);
    put(key, x_ppem);
    put(key, y_ppem);
    put(key, hb_font_get_ptem(font));
    put(key, hb_font_get_synthetic_slant(font));
    unsigned int coords_length = 0;
    const int* coords = hb_font_get_var_coords_normalized(font, &coords_length);
    put(key, coords_length);
    key.append(reinterpret_cast<const char*>(coords), sizeof(int) * coords_length);
}

// The buffer's own settings that change the glyphs it is given.
void put_buffer_settings(std::string& key, hb_buffer_t* buffer) {
    put(key, hb_buffer_get_flags(buffer));
    put(key, hb_buffer_get_cluster_level(buffer));
    put(key, hb_buffer_get_invisible_glyph(buffer));
    put(key, hb_buffer_get_replacement_codepoint(buffer));
    put(key, hb_buffer_get_not_found_glyph(buffer));
}

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of up to `context_chars` characters before `offset`, and after `end`.
std::string_view bytes_before(const char* text, std::size_t offset) {
    std::size_t start = offset;
    for (int n = 0; n < context_chars && start > 0; ++n) {
        --start;
        while (start > 0 && is_continuation(text[start])) {
            --start;
        }
    }
    return {text + start, offset - start};
}

std::string_view bytes_after(const char* text, std::size_t end, std::size_t length) {
    std::size_t stop = end;
    for (int n = 0; n < context_chars && stop < length; ++n) {
        ++stop;
        while (stop < length && is_continuation(text[stop])) {
            ++stop;
        }
    }
    return {text + end, stop - end};
}

bool build_key(std::string& key, hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features,
               unsigned int num_features) {
    // Only Arabic script is worth keeping: Latin text in Courier Prime shapes about as fast as
    // the cache looks it up, and a fresh export's English paragraphs are nearly all new to it
    // (Big Fish: one hit for five misses), so keeping them cost a tenth of the whole export.
    if (hb_buffer_get_script(buffer) != HB_SCRIPT_ARABIC) {
        return false;
    }
    // Fonts are told apart by their data and everything that scales or varies it, so that
    // every layout engine (each with fonts of its own) shares one cache.
    const std::uint64_t id = face_id(hb_font_get_face(font));
    if (id == 0 || hb_buffer_get_content_type(buffer) != HB_BUFFER_CONTENT_TYPE_UNICODE) {
        return false;
    }
    unsigned int length = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &length);
    if (length == 0) {
        return false;
    }
    const std::uint32_t base = infos[0].cluster;
    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buffer, &props);
    key.reserve(64 + length * 8 + num_features * 16);
    put(key, id);
    put_font(key, font);
    put(key, props.direction);
    put(key, props.script);
    put(key, props.language);
    put_buffer_settings(key, buffer);
    put(key, num_features);
    for (unsigned int i = 0; i < num_features; ++i) {
        const hb_feature_t& f = features[i];
        put(key, f.tag);
        put(key, f.value);
        // Ranges are in cluster values: relative to the first cluster, like the clusters.
        put(key,
            f.start == HB_FEATURE_GLOBAL_START ? std::int64_t(-1) : std::int64_t(f.start) - base);
        put(key, f.end == HB_FEATURE_GLOBAL_END ? std::int64_t(-1) : std::int64_t(f.end) - base);
    }
    put(key, length);
    for (unsigned int i = 0; i < length; ++i) {
        put(key, infos[i].codepoint);
        put(key, std::int64_t(infos[i].cluster) - base);
    }
    if (t_context.buffer != buffer || !t_context.known) {
        return false;
    }
    put(key, std::uint32_t(t_context.before.size()));
    key += t_context.before;
    put(key, std::uint32_t(t_context.after.size()));
    key += t_context.after;
    return true;
}

void replay(hb_buffer_t* buffer, const Glyphs& glyphs, std::uint32_t base) {
    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buffer, &props);
    hb_buffer_clear_contents(buffer);
    hb_buffer_set_segment_properties(buffer, &props);
    for (const hb_glyph_info_t& info : glyphs.infos) {
        hb_buffer_add(buffer, info.codepoint, info.cluster + base);
    }
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_GLYPHS);
    unsigned int length = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &length);
    for (unsigned int i = 0; i < length; ++i) {
        infos[i].mask = glyphs.infos[i].mask;
    }
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &length);
    std::memcpy(positions, glyphs.positions.data(), sizeof(hb_glyph_position_t) * length);
}

// What besides the characters decides a left-to-right shaping, as bytes; false where features
// apply to ranges (a slice would move them) or the buffer is not plain text.
bool slice_settings(std::string& out, hb_font_t* font, hb_buffer_t* buffer,
                    const hb_feature_t* features, unsigned int num_features) {
    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buffer, &props);
    if (props.direction != HB_DIRECTION_LTR ||
        hb_buffer_get_content_type(buffer) != HB_BUFFER_CONTENT_TYPE_UNICODE) {
        return false;
    }
    put_font(out, font);
    put(out, props.script);
    put(out, props.language);
    put_buffer_settings(out, buffer);
    put(out, num_features);
    for (unsigned int i = 0; i < num_features; ++i) {
        const hb_feature_t& f = features[i];
        if (f.start != HB_FEATURE_GLOBAL_START || f.end != HB_FEATURE_GLOBAL_END) {
            return false;
        }
        put(out, f.tag);
        put(out, f.value);
    }
    return true;
}

// Pango shapes with a font of its own each time, made over the font it keeps for the face at
// that size: that parent is what stays the same between the shapings of one run.
hb_font_t* font_identity(hb_font_t* font) {
    hb_font_t* parent = hb_font_get_parent(font);
    return parent == nullptr || parent == hb_font_get_empty() ? font : parent;
}

bool same_input(const hb_glyph_info_t& a, const hb_glyph_info_t& b) {
    return a.codepoint == b.codepoint && a.cluster == b.cluster;
}

// The glyphs of `buffer`'s characters as a slice of this thread's last shaping, when they are
// a part of its characters cut where breaking is safe; false, and the buffer untouched, if not.
// `within` tells whether the characters lie within the last shaping's at all.
bool shape_from_last(hb_font_t* font, hb_buffer_t* buffer, const std::string& settings,
                     bool& within) {
    within = false;
    LastShaping& last = t_last;
    if (!last.valid || !t_context.one_piece || t_context.mixed || t_context.buffer != buffer ||
        font_identity(font) != last.font || hb_font_get_face(font) != last.face ||
        hb_font_get_serial(last.font) != last.font_serial || settings != last.settings ||
        std::string_view(t_context.text, t_context.text_length) != last.text) {
        return false;
    }
    unsigned int length = 0;
    const hb_glyph_info_t* input = hb_buffer_get_glyph_infos(buffer, &length);
    if (length == 0 || length > last.input.size()) {
        return false;
    }
    // Where the characters start among the last shaping's (clusters are offsets in the text).
    const auto first = std::lower_bound(
        last.input.begin(), last.input.end(), input[0].cluster,
        [](const hb_glyph_info_t& info, std::uint32_t cluster) { return info.cluster < cluster; });
    const std::size_t at = std::size_t(first - last.input.begin());
    if (at + length > last.input.size() ||
        !std::equal(input, input + length, first, same_input)) {
        return false;
    }
    within = true;
    const std::uint32_t start = input[0].cluster;
    const bool to_end = at + length == last.input.size();
    const std::uint32_t end = to_end ? 0 : last.input[at + length].cluster;
    // Left to right, glyph clusters only grow: the slice is the glyphs from the one starting
    // the first character's cluster to the one starting the cluster after the last.
    const auto cluster_below = [](const hb_glyph_info_t& info, std::uint32_t cluster) {
        return info.cluster < cluster;
    };
    const std::size_t g0 = std::size_t(
        std::lower_bound(last.infos.begin(), last.infos.end(), start, cluster_below) -
        last.infos.begin());
    const std::size_t g1 =
        to_end ? last.infos.size()
               : std::size_t(std::lower_bound(last.infos.begin(), last.infos.end(), end,
                                              cluster_below) -
                             last.infos.begin());
    auto safe_cut = [&](std::size_t g, std::uint32_t cluster) {
        return g < last.infos.size() && last.infos[g].cluster == cluster &&
               (last.infos[g].mask & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) == 0;
    };
    if (g0 >= g1 || (at > 0 && !safe_cut(g0, start)) || (!to_end && !safe_cut(g1, end))) {
        return false;
    }
    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buffer, &props);
    hb_buffer_clear_contents(buffer);
    hb_buffer_set_segment_properties(buffer, &props);
    for (std::size_t g = g0; g < g1; ++g) {
        hb_buffer_add(buffer, last.infos[g].codepoint, last.infos[g].cluster);
    }
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_GLYPHS);
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &length);
    for (unsigned int i = 0; i < length; ++i) {
        infos[i].mask = last.infos[g0 + i].mask;
    }
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &length);
    std::memcpy(positions, last.positions.data() + g0, sizeof(hb_glyph_position_t) * length);
    return true;
}

void shape_left_to_right(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features,
                         unsigned int num_features) {
    std::string settings;
    if (!slice_settings(settings, font, buffer, features, num_features)) {
        hb_shape_full(font, buffer, features, num_features, nullptr);
        return;
    }
    bool within = false;
    if (shape_from_last(font, buffer, settings, within)) {
        g_slices.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const bool one_piece =
        t_context.one_piece && !t_context.mixed && t_context.buffer == buffer;
    const std::string_view text(one_piece ? t_context.text : "", one_piece ? t_context.text_length : 0);
    unsigned int length = 0;
    const hb_glyph_info_t* input = hb_buffer_get_glyph_infos(buffer, &length);
    std::vector<hb_glyph_info_t> kept_input;
    if (one_piece && !within) {
        kept_input.assign(input, input + length);
    }
    hb_shape_full(font, buffer, features, num_features, nullptr);
    if (within) {
        return; // a part cut where it was unsafe: the whole shaping stays for the other parts
    }
    LastShaping& last = t_last;
    last.valid = false;
    if (!one_piece || length == 0) {
        return;
    }
    last.font = font_identity(font);
    last.face = hb_font_get_face(font);
    last.font_serial = hb_font_get_serial(last.font);
    last.settings = std::move(settings);
    last.text.assign(text);
    last.input = std::move(kept_input);
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &length);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &length);
    last.infos.assign(infos, infos + length);
    last.positions.assign(positions, positions + length);
    // Slices are looked up by cluster: only a shaping whose clusters grow qualifies.
    last.valid = std::is_sorted(last.input.begin(), last.input.end(),
                                [](const hb_glyph_info_t& a, const hb_glyph_info_t& b) {
                                    return a.cluster < b.cluster;
                                }) &&
                 std::is_sorted(last.infos.begin(), last.infos.end(),
                                [](const hb_glyph_info_t& a, const hb_glyph_info_t& b) {
                                    return a.cluster < b.cluster;
                                });
}

void shape(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features,
           unsigned int num_features) {
    std::string key;
    const bool cacheable = g_enabled.load(std::memory_order_relaxed) &&
                           build_key(key, font, buffer, features, num_features);
    if (!cacheable) {
        if (g_enabled.load(std::memory_order_relaxed)) {
            shape_left_to_right(font, buffer, features, num_features);
        } else {
            hb_shape_full(font, buffer, features, num_features, nullptr);
        }
        t_context.buffer = nullptr;
        return;
    }
    t_context.buffer = nullptr;
    unsigned int length = 0;
    const std::uint32_t base = hb_buffer_get_glyph_infos(buffer, &length)[0].cluster;
    Shard& shard = shards()[std::hash<std::string>{}(key) % shard_count];
    std::shared_ptr<const Glyphs> found;
    {
        std::lock_guard lock(shard.mutex);
        auto at = shard.map.find(key);
        if (at != shard.map.end()) {
            found = at->second;
        }
    }
    if (found) {
        g_hits.fetch_add(1, std::memory_order_relaxed);
        replay(buffer, *found, base);
        return;
    }
    g_misses.fetch_add(1, std::memory_order_relaxed);
    hb_shape_full(font, buffer, features, num_features, nullptr);
    auto glyphs = std::make_shared<Glyphs>();
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &length);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &length);
    glyphs->infos.assign(infos, infos + length);
    for (hb_glyph_info_t& info : glyphs->infos) {
        info.cluster -= base;
    }
    glyphs->positions.assign(positions, positions + length);
    std::lock_guard lock(shard.mutex);
    if (shard.map.size() >= shard_limit) {
        shard.map.clear();
    }
    shard.map.emplace(std::move(key), std::move(glyphs));
}

using AddUtf8 = void (*)(hb_buffer_t*, const char*, int, unsigned int, int);

AddUtf8 real_add_utf8() {
    static const auto real = harfbuzz_function<AddUtf8>("hb_buffer_add_utf8");
    return real;
}

using GlyphLayers = unsigned int (*)(hb_face_t*, hb_codepoint_t, unsigned int, unsigned int*,
                                     hb_ot_color_layer_t*);
using HasTable = hb_bool_t (*)(hb_face_t*);

GlyphLayers real_glyph_layers() {
    static const auto real = harfbuzz_function<GlyphLayers>("hb_ot_color_glyph_get_layers");
    return real;
}
HasTable real_has_png() {
    static const auto real = harfbuzz_function<HasTable>("hb_ot_color_has_png");
    return real;
}
HasTable real_has_svg() {
    static const auto real = harfbuzz_function<HasTable>("hb_ot_color_has_svg");
    return real;
}

// Which colour tables the face this thread last asked about has. Pango asks of every glyph it
// shapes whether it is a colour glyph, three questions a glyph, each of them answered from the
// face's tables; the faces a page uses have none of those tables, so all but the first question
// a face are answered here. The face is held while it is kept, so that its address cannot be
// taken by another face; a plain record, so that reading it costs no more than a load.
struct FaceColour {
    hb_face_t* face = nullptr;
    bool layers = false;
    bool png = false;
    bool svg = false;
};
constinit thread_local FaceColour t_colour{};

// Lets go of the face this thread holds when the thread ends.
struct FaceColourRelease {
    bool armed = false;
    ~FaceColourRelease() {
        if (t_colour.face != nullptr) {
            hb_face_destroy(t_colour.face);
            t_colour.face = nullptr;
        }
    }
};
thread_local FaceColourRelease t_colour_release;

[[gnu::noinline]] const FaceColour& keep_colour_of(hb_face_t* face) {
    t_colour_release.armed = true; // made at the thread's first face, to let go of it at its end
    hb_face_t* was = t_colour.face;
    t_colour.face = hb_face_reference(face);
    t_colour.layers = hb_ot_color_has_layers(face) != 0;
    t_colour.png = real_has_png()(face) != 0;
    t_colour.svg = real_has_svg()(face) != 0;
    if (was != nullptr) {
        hb_face_destroy(was);
    }
    return t_colour;
}

inline const FaceColour& colour_of(hb_face_t* face) {
    if (t_colour.face == face) [[likely]] {
        return t_colour;
    }
    return keep_colour_of(face);
}

} // namespace

void install_shape_cache() {
    real_add_utf8();
    real_glyph_layers();
    real_has_png();
    real_has_svg();
}

void set_shape_cache_enabled(bool enabled) {
    g_enabled.store(enabled);
}

bool shape_cache_enabled() {
    return g_enabled.load();
}

ShapeCacheStats shape_cache_stats() {
    ShapeCacheStats stats{g_hits.load(), g_misses.load(), 0, g_slices.load()};
    for (Shard& shard : shards()) {
        std::lock_guard lock(shard.mutex);
        stats.entries += shard.map.size();
    }
    return stats;
}

void clear_shape_cache() {
    for (Shard& shard : shards()) {
        std::lock_guard lock(shard.mutex);
        shard.map.clear();
    }
}

} // namespace darv::layout

// Pango reaches HarfBuzz through these functions; defined here, they take the place of
// HarfBuzz's own for the whole program, and pass everything they do not answer on to it.
extern "C" {

void hb_buffer_add_utf8(hb_buffer_t* buffer, const char* text, int text_length,
                        unsigned int item_offset, int item_length) {
    using darv::layout::t_context;
    const std::size_t total = text_length < 0 ? std::strlen(text) : std::size_t(text_length);
    const std::size_t offset = std::min<std::size_t>(item_offset, total);
    const std::size_t length =
        item_length < 0 ? total - offset
                        : std::min<std::size_t>(std::size_t(item_length), total - offset);
    const hb_buffer_content_type_t type = hb_buffer_get_content_type(buffer);
    if (type == HB_BUFFER_CONTENT_TYPE_INVALID) {
        t_context = {buffer, true, {}, {}};
    } else if (t_context.buffer != buffer) {
        t_context = {buffer, false, {}, {}}; // filled before this thread saw it
    }
    // Pango adds the text before the run, the run and the text after it in three calls over
    // the paragraph's text, the first and last adding no characters.
    if (length > 0) {
        t_context.one_piece = hb_buffer_get_length(buffer) == 0;
    }
    if (t_context.text == nullptr) {
        t_context.text = text;
    } else if (t_context.text != text) {
        t_context.mixed = true;
    }
    t_context.text_length = std::max(t_context.text_length, total);
    if (hb_buffer_get_length(buffer) == 0 && offset > 0) {
        t_context.before = darv::layout::bytes_before(text, offset);
    }
    t_context.after = darv::layout::bytes_after(text, offset + length, total);
    darv::layout::real_add_utf8()(buffer, text, text_length, item_offset, item_length);
}

void hb_shape(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features,
              unsigned int num_features) {
    darv::layout::shape(font, buffer, features, num_features);
}

unsigned int hb_ot_color_glyph_get_layers(hb_face_t* face, hb_codepoint_t glyph,
                                          unsigned int start_offset, unsigned int* layer_count,
                                          hb_ot_color_layer_t* layers) {
    if (!darv::layout::colour_of(face).layers) {
        if (layer_count != nullptr) {
            *layer_count = 0;
        }
        return 0;
    }
    return darv::layout::real_glyph_layers()(face, glyph, start_offset, layer_count, layers);
}

hb_bool_t hb_ot_color_has_png(hb_face_t* face) {
    return darv::layout::colour_of(face).png;
}

hb_bool_t hb_ot_color_has_svg(hb_face_t* face) {
    return darv::layout::colour_of(face).svg;
}

} // extern "C"
