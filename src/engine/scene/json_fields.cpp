/*
 * Moves component fields to and from JSON by running a visitor over the field description, with
 * helpers for numbers, paths and out-of-range values. The reader keeps a stack of levels beside a
 * path of names; a visit looks its name up in the top level, and comparing the number of keys
 * found with the object's size reveals unknown keys. The first error is kept and makes later
 * lookups return null, so the rest of the walk changes nothing. References are only collected as
 * paths while reading, to be resolved afterwards. The writer runs the same walk with pointers to
 * the current object and array element, which nested visits save and restore.
 */
#include "engine/scene/json_fields.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/json_read.h"
#include "engine/core/scene_object.h"

namespace engine {
using json = nlohmann::json;

namespace json_util {

// Goes through text: to_chars gives the shortest digits that identify the float, and parsing those
// as a double gives a value that prints just as short. Widening the float directly would keep its
// binary rounding error in the output.
double Tidy(float f) {
    // JSON has no way to write infinity or NaN, so both become 0.
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, r.ptr, d);
    return d;
}

json Vec(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(Tidy(v[i]));
    return a;
}

std::string ObjectPath(const SceneObject& o, const SceneObject* relativeTo) {
    if (!relativeTo || !o.IsChildOf(relativeTo)) return o.Path();
    if (&o == relativeTo) return ".";
    std::string p = o.Name();
    // Climbs towards the root and puts each name in front. It stops before `relativeTo`, whose own
    // name is left out: Up in House/GUI, relative to House, gives "GUI/Up".
    for (const SceneObject* a = o.Parent(); a && a != relativeTo; a = a->Parent())
        p = a->Name() + "/" + p;
    return p;
}

std::string Quote(const json& v) {
    std::string s = v.dump();
    // 57 bytes plus three dots make 60, so a quote is never longer than the limit tested here.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

bool ToFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The range is tested on the double because casting a value that float can't hold is
    // undefined. `out` is written only on success.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = (float)d;
    return true;
}

// The JSON library stores a whole number as unsigned or signed, and one with a point or exponent
// as a double. Each kind is range-checked in its own type before narrowing, and `out` is untouched
// on false.
bool ToInt(const json& v, int& out) {
    // Must come before the signed test, which is also true for unsigned values:
    // 18446744073709551615 read as int64_t would turn into -1 and pass the range check.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > (uint64_t)INT_MAX) return false;
        out = (int)v.get<uint64_t>();
        return true;
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = (int)i;
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 3.0 passes and 3.5 fails the floor test. The condition is negated as a whole so that
        // NaN, for which every comparison is false, is refused too.
        if (!(std::floor(d) == d && d >= INT_MIN && d <= INT_MAX)) return false;
        out = (int)d;
        return true;
    }
    return false;
}

std::string FormatPath(const std::vector<PathStep>& path) {
    std::string p;
    for (const PathStep& s : path) {
        if (s.index >= 0) {
            p += "[" + std::to_string(s.index) + "]";
        } else {
            // Only a key gets a dot, and only when something stands before it; an index bracket
            // joins directly to what it indexes.
            if (!p.empty()) p += '.';
            p += s.key;
        }
    }
    return p;
}

namespace {
// No file of ours holds a string starting with a control character, so this cannot be a real value.
constexpr std::string_view kMarkText = "number beyond double range: ";
// Six characters of JSON text, since a raw control character isn't allowed inside a JSON string.
constexpr std::string_view kMarkJson = "\\u0001"; // in the text, escaped
// What the parser turns the escape above into. The two must change together, or marks are written
// that OutOfRangeMark doesn't recognise.
constexpr std::string_view kMarkByte = "\x01";    // in the parsed string
// Most out-of-range numbers one text may have before it is refused whole: each costs a parse.
constexpr int kMaxMarkedNumbers = 16;

// Finds where the parser stopped on an out-of-range number: [begin, end) of its text.
struct OverflowFinder final : nlohmann::json_sax<json> {
    bool found = false;
    size_t end = 0;
    std::string token;
    // Values are ignored here and below; returning true just keeps the parser going until its
    // first error.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& last,
                     const nlohmann::detail::exception& e) override {
        // The library passes a number overflow as out_of_range and a syntax error as another
        // exception type, so the cast tells which one stopped the parse.
        found = dynamic_cast<const json::out_of_range*>(&e) != nullptr;
        end = position;
        token = last;
        return false;
    }
};
} // namespace

// Tries the text as it is first, so ordinary files cost one parse. After a failure each round
// finds the number the parser stopped on, replaces it with a quoted marker in a copy and parses
// again: {"a": 1e400} becomes an object whose "a" is a string. A text with more such numbers than
// the limit is refused.
bool ReadJsonMarkingOverflow(std::string_view text, json& out, std::string& error, bool* marked) {
    if (marked) *marked = false;
    if (ReadJson(text, out, error)) return true;
    std::string copy;
    for (int n = 0; n < kMaxMarkedNumbers; ++n) {
        // The first round works on the caller's text, later ones on the copy, where the numbers
        // already replaced are strings and no longer stop the parser.
        std::string_view current = copy.empty() ? text : std::string_view(copy);
        OverflowFinder finder;
        json::sax_parse(current.begin(), current.end(), &finder);
        // The parser stopped on something else, or not at all, so a marker can't help.
        if (!finder.found || finder.token.empty()) return false;
        // Searches backwards from where the parser stopped, because the same digits may occur
        // earlier. In [1e400, 1e400] the second round has 1e400 inside the first marker as well,
        // and a forward search would hit that.
        size_t begin = current.rfind(finder.token, finder.end);
        if (begin == std::string_view::npos) return false;
        int line = 0, column = 0;
        // Markers hold no line breaks: the line is the file's; a column after a marker on the same line
        // is off by the marker's length, which is good enough to find the number.
        JsonLineColumn(current, begin, line, column);
        const std::string marker = "\"" + std::string(kMarkJson) + std::string(kMarkText) + "line " +
                                   std::to_string(line) + ", column " + std::to_string(column) + ": " +
                                   finder.token + "\"";
        // The new text is built in full before the assignment, which matters because `current` may
        // be a view of `copy` itself.
        copy = std::string(current.substr(0, begin)) + marker +
               std::string(current.substr(begin + finder.token.size()));
        // Takes the retry's error, so that `error` keeps what the first parse of the caller's own
        // text put there.
        std::string again;
        if (ReadJson(copy, out, again)) {
            if (marked) *marked = true;
            return true;
        }
    }
    return false;
}

// The result points into the string held by `v`, so it is valid only while that value lives
// unchanged.
const char* OutOfRangeMark(const json& v) {
    if (!v.is_string()) return nullptr;
    const std::string& s = v.get_ref<const std::string&>();
    const size_t n = kMarkByte.size() + kMarkText.size();
    if (s.size() < n || s.compare(0, 1, kMarkByte) != 0 || s.compare(1, kMarkText.size(), kMarkText) != 0)
        return nullptr;
    return s.c_str() + n;
}

// Walks depth first with its own stack. `path` has one step for each frame, naming the child that
// frame is looking at, so at a hit it is already the marker's full path. A document that is itself
// a marker gives an empty path.
bool FindOutOfRangeMark(const json& doc, std::vector<PathStep>& path, std::string& mark) {
    struct Frame {
        const json* node;
        json::const_iterator it;
    };
    path.clear();
    if (const char* m = OutOfRangeMark(doc)) {
        mark = m;
        return true;
    }
    if (!doc.is_structured()) return false;
    std::vector<Frame> stack{{&doc, doc.cbegin()}};
    path.push_back({});
    while (!stack.empty()) {
        Frame& f = stack.back();
        // This container is finished: its step goes with its frame, and the parent resumes at its
        // next child.
        if (f.it == f.node->cend()) {
            stack.pop_back();
            path.pop_back();
            continue;
        }
        const json& child = *f.it;
        PathStep& step = path.back();
        if (f.node->is_object()) {
            step.key = f.it.key();
            step.index = -1;
        } else {
            // Only array iterators can be subtracted; object iterators throw, which is why objects
            // are handled by key above.
            step.index = (long)(f.it - f.node->cbegin());
        }
        // Advanced before the push below, which may reallocate the stack and leave `f` dangling.
        // `child` belongs to the document and isn't affected.
        ++f.it;
        if (const char* m = OutOfRangeMark(child)) {
            mark = m;
            return true;
        }
        if (child.is_structured() && !child.empty()) {
            stack.push_back({&child, child.cbegin()});
            path.push_back({});
        }
    }
    return false;
}

} // namespace json_util

namespace {
// Collects the names a Fields() declares at its top level, for "unknown field" messages.
class NameCollector final : public FieldVisitorBase {
public:
    std::vector<std::string> names;
    void Visit(std::string_view n, bool&) override { Add(n); }
    void Visit(std::string_view n, int&) override { Add(n); }
    void Visit(std::string_view n, float&) override { Add(n); }
    void Visit(std::string_view n, double&) override { Add(n); }
    void Visit(std::string_view n, std::string&) override { Add(n); }
    void Visit(std::string_view n, glm::vec2&) override { Add(n); }
    void Visit(std::string_view n, glm::vec3&) override { Add(n); }
    void Visit(std::string_view n, glm::vec4&) override { Add(n); }
    void Visit(std::string_view n, glm::quat&) override { Add(n); }
    void Visit(std::string_view n, Color&) override { Add(n); }
    void Visit(std::string_view n, Rect&) override { Add(n); }
    void Visit(std::string_view n, RefBase&) override { Add(n); }
    void Visit(std::string_view n, AssetRefBase&) override { Add(n); }
    // Adds the array's own name and doesn't visit its elements; structs below are treated alike,
    // so nested names stay out of the list.
    void VisitArray(std::string_view n, ArrayAdapter&) override { Add(n); }
    void VisitStruct(std::string_view n, StructAdapter&) override { Add(n); }

private:
    void Add(std::string_view n) { names.emplace_back(n); }
};
} // namespace

// ---- reader ----------------------------------------------------------------------------------------

JsonFieldReader::JsonFieldReader(const json& fields, std::vector<std::string_view> skip)
    : m_Skip(std::move(skip)) {
    m_Levels.push_back({&fields, nullptr, 0});
}

std::string JsonFieldReader::Error() const {
    if (Ok()) return {};
    // The field is empty when the error concerns the root value itself, as when it isn't an
    // object.
    return m_ErrorField.empty() ? m_ErrorText : "field " + m_ErrorField + ": " + m_ErrorText;
}

bool JsonFieldReader::Read(Component& target) {
    detail::FieldsAdapter<Component> a(target);
    return ReadStruct(a);
}

// Values go into the target as the walk meets them, so after a false return the fields read before
// the error keep their new values.
bool JsonFieldReader::ReadStruct(StructAdapter& s) {
    const json& root = *m_Levels.front().object;
    if (!root.is_object()) {
        Fail("", "expected a JSON object of fields", &root);
        return false;
    }
    // Back to the root level with a fresh count, so that one reader can read more than once.
    m_Levels.resize(1);
    m_Levels[0].found = 0;
    s.VisitFields(*this);
    if (!Ok()) return false;
    size_t skipped = 0;
    for (auto k : m_Skip)
        if (root.contains(k)) ++skipped;
    // Keys are checked by count. With keys type, a and b, "type" skipped and fields a and b, 2
    // found + 1 skipped = 3 matches; an extra key c makes the size 4. Only a mismatch costs the
    // second walk that collects the names.
    if (m_Levels[0].found + skipped != root.size()) {
        NameCollector names;
        s.VisitFields(names);
        ReportUnknown(root, skipped, names.names);
    }
    return Ok();
}

void JsonFieldReader::ReportUnknown(const json& object, size_t skipped,
                                    const std::vector<std::string>& known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        // Skipped keys count only at the outermost level. Inside a nested struct a key such as
        // "type" is unknown unless the struct declares it.
        if (skipped && std::find(m_Skip.begin(), m_Skip.end(), key) != m_Skip.end() && m_Levels.size() == 1)
            continue;
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string list;
        for (auto& k : known)
            list += (list.empty() ? "" : ", ") + k;
        m_ErrorField = FieldPath(key);
        m_ErrorText =
            "unknown field (the fields here are: " + (list.empty() ? std::string("none") : list) + ")";
        return;
    }
}

// Null means "leave the field alone": the key is missing or an error has already happened. An
// empty name stands for the current array element.
const json* JsonFieldReader::Lookup(std::string_view name) {
    if (!Ok()) return nullptr;
    Level& l = m_Levels.back();
    if (name.empty()) return l.element;
    if (!l.object) return nullptr;
    auto it = l.object->find(name);
    if (it == l.object->end()) return nullptr;
    // Feeds the unknown-key check, so a field must be looked up once only; a second hit would make
    // the count too high.
    ++l.found;
    return &*it;
}

std::string JsonFieldReader::FieldPath(std::string_view name) const {
    std::string p;
    for (const PathPart& part : m_Path) {
        // A struct that is an array element can add a part with neither name nor index; it prints
        // nothing, so no stray dot appears.
        if (!part.name.empty()) {
            if (!p.empty()) p += '.';
            p += part.name;
        }
        if (part.index >= 0) p += "[" + std::to_string(part.index) + "]";
    }
    if (!name.empty()) {
        if (!p.empty()) p += '.';
        p += name;
    }
    return p;
}

void JsonFieldReader::Fail(std::string_view name, std::string what, const json* got) {
    if (!Ok()) return;
    // The path is built now, because `m_Path` shrinks again as the walk returns.
    m_ErrorField = FieldPath(name);
    m_ErrorText = std::move(what);
    if (got) m_ErrorText += ", got " + json_util::Quote(*got);
}

void JsonFieldReader::Visit(std::string_view name, bool& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_boolean()) return Fail(name, "expected true or false", j);
    v = j->get<bool>();
}

void JsonFieldReader::Visit(std::string_view name, int& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (json_util::ToInt(*j, v)) return;
    // ToInt only says no, so this picks the message: 3000000000 is whole but too large for int,
    // while 3.5 isn't an integer.
    const bool whole = j->is_number_integer() || (j->is_number_float() && std::isfinite(j->get<double>()) &&
                                                  std::floor(j->get<double>()) == j->get<double>());
    Fail(name, whole ? "expected an integer in the int range" : "expected an integer", j);
}

void JsonFieldReader::Visit(std::string_view name, float& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_number()) return Fail(name, "expected a number", j);
    if (!json_util::ToFloat(*j, v)) return Fail(name, "expected a number within float range", j);
}

void JsonFieldReader::Visit(std::string_view name, double& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_number()) return Fail(name, "expected a number", j);
    v = j->get<double>();
}

void JsonFieldReader::Visit(std::string_view name, std::string& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_string()) return Fail(name, "expected a string", j);
    v = j->get_ref<const std::string&>();
}

// Accepts exactly N numbers, or N - 1 with `allowFewer`, when the last slot keeps what the caller
// put there. `out` may be partly filled on false, so callers pass a local array and copy it only
// on true; a vector thus changes whole or not at all.
template <int N> bool JsonFieldReader::Floats(std::string_view name, float* out, bool allowFewer) {
    const json* j = Lookup(name);
    if (!j) return false;
    // Indexed by N, so the first two entries are only padding.
    static const char* kExpect[] = {"", "", "expected [x, y]", "expected [x, y, z]", "expected [x, y, z, w]"};
    const bool sizeOk =
        j->is_array() && (j->size() == (size_t)N || (allowFewer && j->size() == (size_t)N - 1));
    if (!sizeOk) {
        Fail(name, allowFewer ? "expected [r, g, b, a] or [r, g, b]" : kExpect[N], j);
        return false;
    }
    for (size_t i = 0; i < j->size(); ++i) {
        if (!(*j)[i].is_number()) {
            Fail(name,
                 std::string(allowFewer ? "expected [r, g, b, a] or [r, g, b]" : kExpect[N]) + " of numbers",
                 j);
            return false;
        }
        if (!json_util::ToFloat((*j)[i], out[i])) {
            Fail(name,
                 std::string(allowFewer ? "expected [r, g, b, a] or [r, g, b]" : kExpect[N]) +
                     " of numbers within float range",
                 j);
            return false;
        }
    }
    return true;
}

void JsonFieldReader::Visit(std::string_view name, glm::vec2& v) {
    float f[2];
    if (Floats<2>(name, f)) v = {f[0], f[1]};
}

void JsonFieldReader::Visit(std::string_view name, glm::vec3& v) {
    float f[3];
    if (Floats<3>(name, f)) v = {f[0], f[1], f[2]};
}

void JsonFieldReader::Visit(std::string_view name, glm::vec4& v) {
    float f[4];
    if (Floats<4>(name, f)) v = {f[0], f[1], f[2], f[3]};
}

void JsonFieldReader::Visit(std::string_view name, glm::quat& v) {
    // Files hold rotations as Euler degrees, the way people write them.
    float f[3];
    if (Floats<3>(name, f)) v = QuatFromEuler({f[0], f[1], f[2]});
}

void JsonFieldReader::Visit(std::string_view name, Color& v) {
    if (!Ok()) return;
    Level& l = m_Levels.back();
    // Looks without counting, because the array form goes on to Floats, which does its own counted
    // lookup.
    const json* peek = name.empty() ? l.element : nullptr;
    if (!name.empty() && l.object) {
        auto it = l.object->find(name);
        if (it != l.object->end()) peek = &*it;
    }
    if (peek && peek->is_string()) {
        // Called only to count the key as found; without it a valid hex colour would be reported
        // as an unknown field.
        Lookup(name);
        Color c;
        if (!Color::FromHex(peek->get_ref<const std::string&>().c_str(), c))
            return Fail(name, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", peek);
        v = c;
        return;
    }
    // Alpha starts at 1, so [1, 0, 0] reads as opaque red (1, 0, 0, 1).
    float f[4] = {0, 0, 0, 1};
    if (Floats<4>(name, f, true)) v = {f[0], f[1], f[2], f[3]};
}

void JsonFieldReader::Visit(std::string_view name, Rect& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_array() || j->size() != 4 ||
        !std::all_of(j->begin(), j->end(), [](auto& e) { return e.is_number(); }))
        return Fail(name, "expected [x, y, width, height]", j);
    float f[4];
    for (int i = 0; i < 4; ++i)
        if (!json_util::ToFloat((*j)[i], f[i]))
            return Fail(name, "expected [x, y, width, height] of numbers within float range", j);
    v = {f[0], f[1], f[2], f[3]};
}

void JsonFieldReader::Visit(std::string_view name, RefBase& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (j->is_null()) {
        v.Reset();
        return;
    }
    if (!j->is_string()) return Fail(name, "expected a path to an object, or null", j);
    // Keeps the address of the ref, so the target must not move, nor its arrays be resized, until
    // the caller has resolved the list. The field path is stored for messages at that later point.
    m_Refs.push_back({&v, j->get<std::string>(), FieldPath(name)});
}

void JsonFieldReader::Visit(std::string_view name, AssetRefBase& v) {
    const json* j = Lookup(name);
    if (!j) return;
    if (j->is_null()) {
        v.SetName("");
        return;
    }
    if (!j->is_string())
        return Fail(name, std::string("expected the name of a ") + v.Kind() + " asset, or null", j);
    v.SetName(j->get<std::string>());
}

void JsonFieldReader::VisitArray(std::string_view name, ArrayAdapter& a) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_array()) return Fail(name, "expected an array", j);
    // The array takes the file's length, whatever its default was. It is sized before any element
    // is visited, so refs inside elements are recorded at their final addresses.
    a.Resize(j->size());
    m_Path.push_back({name, -1});
    // A level without an object: only unnamed lookups succeed in it, and they return the element
    // set below.
    m_Levels.push_back({nullptr, nullptr, 0});
    for (size_t i = 0; i < j->size() && Ok(); ++i) {
        m_Path.back().index = (int)i;
        // Fetched through back() each round, because a nested array or struct pushes onto the
        // vector and may move it.
        m_Levels.back().element = &(*j)[i];
        a.VisitElement(i, *this);
    }
    m_Levels.pop_back();
    m_Path.pop_back();
}

void JsonFieldReader::VisitStruct(std::string_view name, StructAdapter& s) {
    const json* j = Lookup(name);
    if (!j) return;
    if (!j->is_object()) return Fail(name, "expected an object of fields", j);
    m_Path.push_back({name, -1});
    m_Levels.push_back({j, nullptr, 0});
    s.VisitFields(*this);
    // Skipped after an error: lookups have stopped counting by then, and ReportUnknown would
    // overwrite the first message. It has to run before the pops, since the reported path comes
    // from `m_Path`.
    if (Ok() && m_Levels.back().found != j->size()) {
        NameCollector names;
        s.VisitFields(names);
        ReportUnknown(*j, 0, names.names);
    }
    m_Levels.pop_back();
    m_Path.pop_back();
}

// ---- writer ----------------------------------------------------------------------------------------

JsonFieldWriter::JsonFieldWriter(json& out, const SceneObject* relativeTo)
    : m_Object(&out), m_RelativeTo(relativeTo) {
    // An object that already has keys keeps them, so a caller can add its own beside the fields.
    if (!out.is_object()) out = json::object();
}

// An unnamed value goes to the current array element; a named one gets its key in the current
// object, created if missing.
json& JsonFieldWriter::Slot(std::string_view name) {
    if (name.empty() && m_Element) return *m_Element;
    return (*m_Object)[std::string(name)];
}

void JsonFieldWriter::Visit(std::string_view name, bool& v) {
    Slot(name) = v;
}
void JsonFieldWriter::Visit(std::string_view name, int& v) {
    Slot(name) = v;
}
void JsonFieldWriter::Visit(std::string_view name, float& v) {
    Slot(name) = json_util::Tidy(v);
}
void JsonFieldWriter::Visit(std::string_view name, double& v) {
    // As in Tidy, a value JSON can't express is written as 0.
    Slot(name) = std::isfinite(v) ? v : 0.0;
}
void JsonFieldWriter::Visit(std::string_view name, std::string& v) {
    Slot(name) = v;
}
void JsonFieldWriter::Visit(std::string_view name, glm::vec2& v) {
    Slot(name) = json_util::Vec(&v.x, 2);
}
void JsonFieldWriter::Visit(std::string_view name, glm::vec3& v) {
    Slot(name) = json_util::Vec(&v.x, 3);
}
void JsonFieldWriter::Visit(std::string_view name, glm::vec4& v) {
    Slot(name) = json_util::Vec(&v.x, 4);
}
void JsonFieldWriter::Visit(std::string_view name, glm::quat& v) {
    glm::vec3 e = EulerFromQuat(v);
    Slot(name) = json_util::Vec(&e.x, 3);
}
void JsonFieldWriter::Visit(std::string_view name, Color& v) {
    float f[4] = {v.r, v.g, v.b, v.a};
    Slot(name) = json_util::Vec(f, 4);
}
void JsonFieldWriter::Visit(std::string_view name, Rect& v) {
    float f[4] = {v.x, v.y, v.width, v.height};
    Slot(name) = json_util::Vec(f, 4);
}

void JsonFieldWriter::Visit(std::string_view name, RefBase& v) {
    json& slot = Slot(name);
    Object* o = v.GetObjectBase();
    // A cast of null gives null, so an empty ref falls through both tests to the final null, as
    // does a component without an owner.
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
        slot = json_util::ObjectPath(*so, m_RelativeTo);
    } else if (auto* c = dynamic_cast<Component*>(o); c && c->Owner()) {
        slot = json_util::ObjectPath(*c->Owner(), m_RelativeTo) + "#" + c->TypeName();
    } else {
        slot = nullptr;
    }
}

void JsonFieldWriter::Visit(std::string_view name, AssetRefBase& v) {
    if (v.Name().empty())
        Slot(name) = nullptr;
    else
        Slot(name) = v.Name();
}

void JsonFieldWriter::VisitArray(std::string_view name, ArrayAdapter& a) {
    json& slot = Slot(name);
    // Starts from an empty array, so elements from an earlier write under the same key don't
    // remain.
    slot = json::array();
    json* savedElement = m_Element;
    for (size_t i = 0; i < a.Size(); ++i) {
        slot.push_back(nullptr);
        // Taken anew after each push, which may move the earlier elements. The null pushed above
        // is a placeholder that the visit overwrites.
        m_Element = &slot.back();
        a.VisitElement(i, *this);
    }
    // Puts back the outer element, which an array inside an array still needs.
    m_Element = savedElement;
}

void JsonFieldWriter::VisitStruct(std::string_view name, StructAdapter& s) {
    // Fetched before the pointers change: for a struct inside an array this is the element itself.
    json& slot = Slot(name);
    slot = json::object();
    json* savedObject = m_Object;
    json* savedElement = m_Element;
    m_Object = &slot;
    // Cleared so that an unnamed value inside the struct can't overwrite the enclosing array
    // element.
    m_Element = nullptr;
    s.VisitFields(*this);
    // Both pointers go back, so the next field lands beside this struct and not in it.
    m_Object = savedObject;
    m_Element = savedElement;
}

} // namespace engine
