#pragma once
// Component fields to and from JSON, through the one Fields() description each component has.
// The file format is in docs/scene-format.md.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field.h"

namespace engine {

/// A reference read from a file, waiting for the whole tree to exist.
struct PendingRef {
    RefBase* ref = nullptr;
    std::string path;  // "House/GUI/Up", "Cover#SpriteRenderer", "."
    std::string field; // "m_Target", "m_Items[2].m_Target"
};

/// Fills fields from a JSON object. Missing keys keep the field's default; a key no field has, or a
/// value of the wrong kind, is an error (the first one wins and stops the read). Ref fields are
/// collected as paths in Refs() for the caller to resolve; AssetRef fields take the name.
class JsonFieldReader final : public FieldVisitor {
public:
    /// `fields` must outlive the reader. Keys in `skip` belong to the caller ("type", "enabled").
    explicit JsonFieldReader(const nlohmann::json& fields, std::vector<std::string_view> skip = {});

    /// Reads every field of `target` and checks that each key was one of them. False on error.
    bool Read(Component& target);
    template <HasFields T> bool Read(T& target) {
        detail::FieldsAdapter<T> a(target);
        return ReadStruct(a);
    }

    bool Ok() const { return m_ErrorText.empty(); }
    /// The field the error is about ("m_Items[2].m_Target"), and what was wrong with it
    /// ("expected a number, got \"soon\"").
    const std::string& ErrorField() const { return m_ErrorField; }
    const std::string& ErrorText() const { return m_ErrorText; }
    /// "field m_Delay: expected a number, got \"soon\"".
    std::string Error() const;
    std::vector<PendingRef>& Refs() { return m_Refs; }

    void Visit(std::string_view name, bool& v) override;
    void Visit(std::string_view name, int& v) override;
    void Visit(std::string_view name, float& v) override;
    void Visit(std::string_view name, double& v) override;
    void Visit(std::string_view name, std::string& v) override;
    void Visit(std::string_view name, glm::vec2& v) override;
    void Visit(std::string_view name, glm::vec3& v) override;
    void Visit(std::string_view name, glm::vec4& v) override;
    void Visit(std::string_view name, glm::quat& v) override;
    void Visit(std::string_view name, Color& v) override;
    void Visit(std::string_view name, Rect& v) override;
    void Visit(std::string_view name, RefBase& v) override;
    void Visit(std::string_view name, AssetRefBase& v) override;
    void VisitArray(std::string_view name, ArrayAdapter& a) override;
    void VisitStruct(std::string_view name, StructAdapter& s) override;

private:
    struct Level {
        const nlohmann::json* object = nullptr;  // named fields are looked up here
        const nlohmann::json* element = nullptr; // the unnamed value (array element)
        size_t found = 0;
    };
    struct PathPart {
        std::string_view name;
        int index = -1;
    };
    bool ReadStruct(StructAdapter& s);
    const nlohmann::json* Lookup(std::string_view name);
    void Fail(std::string_view name, std::string what, const nlohmann::json* got);
    std::string FieldPath(std::string_view name) const;
    template <int N> bool Floats(std::string_view name, float* out, bool allowFewer = false);
    /// Names the first key at this level that no field took, listing the fields there are.
    void ReportUnknown(const nlohmann::json& object, size_t skipped, const std::vector<std::string>& known);

    std::vector<Level> m_Levels;
    std::vector<PathPart> m_Path;
    std::vector<std::string_view> m_Skip;
    std::vector<PendingRef> m_Refs;
    std::string m_ErrorField, m_ErrorText;
};

/// Writes fields into a JSON object: numbers, vectors as [x, y(, z, w)], colours as [r, g, b, a],
/// quaternions as Euler degrees [x, y, z], rects as [x, y, width, height], refs as the target's path
/// ("Root/Child", "Root/Child#TypeName" for a component; null when empty or destroyed), assets by
/// name (null when none), arrays as arrays and nested structs as objects.
class JsonFieldWriter final : public FieldVisitor {
public:
    /// With `relativeTo`, targets inside that tree are written relative to it ("." is the tree's root),
    /// as prefab files have them.
    explicit JsonFieldWriter(nlohmann::json& out, const SceneObject* relativeTo = nullptr);

    void Write(Component& c) { c.Fields(*this); }

    void Visit(std::string_view name, bool& v) override;
    void Visit(std::string_view name, int& v) override;
    void Visit(std::string_view name, float& v) override;
    void Visit(std::string_view name, double& v) override;
    void Visit(std::string_view name, std::string& v) override;
    void Visit(std::string_view name, glm::vec2& v) override;
    void Visit(std::string_view name, glm::vec3& v) override;
    void Visit(std::string_view name, glm::vec4& v) override;
    void Visit(std::string_view name, glm::quat& v) override;
    void Visit(std::string_view name, Color& v) override;
    void Visit(std::string_view name, Rect& v) override;
    void Visit(std::string_view name, RefBase& v) override;
    void Visit(std::string_view name, AssetRefBase& v) override;
    void VisitArray(std::string_view name, ArrayAdapter& a) override;
    void VisitStruct(std::string_view name, StructAdapter& s) override;

private:
    nlohmann::json& Slot(std::string_view name);

    nlohmann::json* m_Object;
    nlohmann::json* m_Element = nullptr;
    const SceneObject* m_RelativeTo;
};

namespace json_util {
/// A float as the shortest decimal that reads back as the same float (0.1f is 0.1, not 0.10000000149).
double Tidy(float f);
nlohmann::json Vec(const float* v, int n);
/// The path of `o` as a file writes it: relative to `relativeTo` when inside it, else from the root.
std::string ObjectPath(const SceneObject& o, const SceneObject* relativeTo);
/// A short quote of a JSON value for error messages.
std::string Quote(const nlohmann::json& v);

/// `v` as a float: true when it is a finite number within float range (1e39 is not).
bool ToFloat(const nlohmann::json& v, float& out);
/// `v` as an int: true when it is a whole number (3, or 3.0 as other writers emit) within int range.
bool ToInt(const nlohmann::json& v, int& out);

/// One step of a path into a document: a key, or an index when `index` >= 0.
struct PathStep {
    std::string key;
    long index = -1;
};
/// "objects[0].position[2]".
std::string FormatPath(const std::vector<PathStep>& path);

/// Parses like engine::ReadJson, except that a number beyond double range (1e400) does not fail the
/// whole text: it is read as a marker string (see OutOfRangeMark) so the reader can name the field it
/// sits in and refuse just that. Anything else that ReadJson refuses fails the same way here.
/// `marked` (optional) tells whether any marker was put in.
bool ReadJsonMarkingOverflow(std::string_view text, nlohmann::json& out, std::string& error,
                             bool* marked = nullptr);
/// For a value put in place of an out-of-range number: "line L, column C: 1e400"; else nullptr.
const char* OutOfRangeMark(const nlohmann::json& v);
/// The first out-of-range marker in `doc`, in document order; false when there is none. Iterative, so
/// any depth is safe.
bool FindOutOfRangeMark(const nlohmann::json& doc, std::vector<PathStep>& path, std::string& mark);
} // namespace json_util

} // namespace engine
