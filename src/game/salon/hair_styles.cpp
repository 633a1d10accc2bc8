/*
 * Switches which child of a hair object is shown and hands the old style's sprite colour on to the
 * new one. Both switching functions look for a candidate before they touch anything, so a false
 * return leaves the hair as it was.
 */
#include "game/salon/hair_styles.h"

#include <vector>

#include "engine/render/renderers.h"

namespace kivo {

namespace {
engine::Color StyleColour(const engine::SceneObject& style, const engine::Color& otherwise) {
    const auto* r = style.GetComponent<engine::SpriteRenderer>();
    return r ? r->m_Color : otherwise;
}
} // namespace

bool IsAfroStyle(const engine::SceneObject& o) {
    return o.Name().find("Afro") != std::string::npos;
}

void ColourStyle(engine::SceneObject& style, const engine::Color& colour) {
    if (auto* r = style.GetComponent<engine::SpriteRenderer>()) r->m_Color = colour;
    for (int i = 0; i < style.ChildCount(); ++i)
        if (auto* r = style.Child(i)->GetComponent<engine::SpriteRenderer>()) r->m_Color = colour;
}

bool ShowAfro(engine::SceneObject& hair, int pick) {
    std::vector<engine::SceneObject*> afros;
    for (int i = 0; i < hair.ChildCount(); ++i)
        if (IsAfroStyle(*hair.Child(i))) afros.push_back(hair.Child(i));
    // A doll drawn without an afro keeps the hair it has rather than going bald.
    if (afros.empty()) return false;
    engine::Color colour{0, 0, 0, 1};
    for (int i = 0; i < hair.ChildCount(); ++i) {
        engine::SceneObject* style = hair.Child(i);
        if (!style->ActiveSelf()) continue;
        // A style without a sprite of its own passes on the colour found so far.
        colour = StyleColour(*style, colour);
        style->SetActive(false);
    }
    const int n = int(afros.size());
    // The second modulo brings a negative pick into range: with 3 afros, -1 stays -1, becomes 2
    // and takes the last one.
    engine::SceneObject* afro = afros[size_t(((pick % n) + n) % n)];
    afro->SetActive(true);
    ColourStyle(*afro, colour);
    return true;
}

bool ShowNextPlainStyle(engine::SceneObject& hair) {
    const int n = hair.ChildCount();
    if (n == 0) return false;
    int shown = 0;
    for (int i = 0; i < n; ++i)
        if (hair.Child(i)->ActiveSelf()) {
            shown = i;
            break;
        }
    // The search wraps around once: the shown style itself is the last candidate.
    engine::SceneObject* next = nullptr;
    // With 4 children and child 2 shown, the candidates are 3, 0, 1 and 2.
    for (int step = 1; step <= n && !next; ++step) {
        engine::SceneObject* candidate = hair.Child((shown + step) % n);
        if (!IsAfroStyle(*candidate)) next = candidate;
    }
    if (!next) return false;
    engine::SceneObject* current = hair.Child(shown);
    const engine::Color colour = StyleColour(*current, engine::Color::White());
    // Hiding comes before showing: if the only plain style is already shown, next and current are
    // the same object, and the reverse order would leave it hidden.
    current->SetActive(false);
    ColourStyle(*next, colour);
    next->SetActive(true);
    return true;
}

} // namespace kivo
