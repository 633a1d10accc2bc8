/*
 * Turns taps in the photo corner into printed photos and backdrop changes. A tap on PhotoCamera
 * bobs its body, and the end of that tween calls CreatePhoto, which clones the template, films the
 * corner into a fresh texture, arms the photo for being picked up, fires the flash and trims the
 * list of prints. The flash is reached only through the static BlitzEffect::m_Instance, so it
 * works once BlitzEffect::Start has run. PhotoBackground runs on its own as a two-step machine: a
 * closing step, then an opening one, each ended by counting finished tweens in m_Waiting.
 */
#include "game/photo/photo_corner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "game/core/app.h"
#include "game/core/sound_manager.h"
#include "game/world/camera_controll.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(BlitzEffect);
KIVO_COMPONENT(PhotoCamera);
KIVO_COMPONENT(PhotoBackground);

namespace {

constexpr float kSparkleDelay = 0.6f;      // s: the sparkle follows the bob, not the tap
constexpr float kSparkleSeconds = 1.0f;
constexpr float kPickDistance = 1.0f;      // world units: a finger on the photo takes it out
const SDL_Color kPaper{246, 242, 234, 255}; // a photo printed where nothing can film (headless tests)

// Plays nothing without an App or a sound manager, so callers need no check of their own.
void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

} // namespace

// ---- BlitzEffect ----------------------------------------------------------------------------------

void BlitzEffect::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Tween);
}

// A tween already set in the field wins over the child lookup. The flash registers itself even
// without a tween; Blitz then simply returns.
void BlitzEffect::Start() {
    if (!m_Tween)
        if (engine::SceneObject* white = Owner()->Find("White")) m_Tween = white->GetComponent<TweenTextColor>();
    if (!m_Tween) engine::LogWarning("BlitzEffect on \"" + Owner()->Name() + "\": no colour tween on \"White\"");
    m_Instance = this;
}

void BlitzEffect::OnDestroy() {
    // Only the registered flash clears the pointer: if another one has started since and taken its
    // place, that one stays reachable.
    if (m_Instance == this) m_Instance = nullptr;
}

void BlitzEffect::Blitz() {
    TweenTextColor* tween = m_Tween.Get();
    if (!tween) return;
    tween->Owner()->SetActive(true);
    // Rewound on every call, so a photo printed during a fade starts the flash over instead of
    // joining it halfway.
    tween->ResetToBeginning();
    tween->SetEnabled(true);
}

// ---- PhotoCamera ----------------------------------------------------------------------------------

void PhotoCamera::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_RenderPhoto);
    KIVO_FIELD(v, m_FilmCamera);
    KIVO_FIELD(v, m_PhotoReference);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_MaxPhotos);
    KIVO_FIELD(v, m_Photos);
}

void PhotoCamera::OnStartup() {
    if (!m_Particle) m_Particle = Owner()->Find("Particle System");
    if (!m_PhotoReference) m_PhotoReference = Owner()->Find("PhotoReference");
    if (!m_PhotoReference) engine::LogWarning("PhotoCamera on \"" + Owner()->Name() + "\": no \"PhotoReference\"");
    if (engine::Camera* film = m_FilmCamera.Get()) {
        // The film camera and m_RenderPhoto have to share one texture, because TakePicture draws
        // through the first and reads from the second. Whichever side has a texture hands it to
        // the side without one; when both are set, neither is changed.
        if (!m_RenderPhoto && film->TargetTexture()) m_RenderPhoto = film->m_TargetTexture;
        if (m_RenderPhoto && !film->TargetTexture()) film->SetTargetTexture(m_RenderPhoto.Shared());
    }
    InteractableObject::OnStartup();
}

void PhotoCamera::OnDisable() {
    // The sparkle is a short show: it does not wait for the floor to come back.
    if (engine::SceneObject* p = m_Particle.Get()) p->SetActive(false);
    InteractableObject::OnDisable();
}

// Looked up by name on each call and null when the child is missing; callers then fall back to the
// owner or print without a bob.
engine::SceneObject* PhotoCamera::Body() const { return Owner()->Find("Camera2"); }

void PhotoCamera::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    PlaySound(SoundType::PhotoBlitz);
    engine::SceneObject* body = Body();
    if (!body) {
        CreatePhoto(); // no body to bob: print at once
        return;
    }
    if (auto* move = body->GetComponent<engine::TweenLocalPosition>()) {
        // The print hangs on the end of the bob. A tap during the bob rewinds it, so the photo
        // waits for the restarted bob to finish.
        move->onFinished = [this] { CreatePhoto(); };
        move->ResetToBeginning();
        move->PlayForward();
    } else {
        CreatePhoto();
    }
    StartRoutine(EnableParticles());
    if (auto* squash = body->GetComponent<engine::TweenScale>()) {
        squash->ResetToBeginning();
        squash->PlayForward();
    }
}

// The sparkle shows from 0.6 s to 1.6 s after the tap. The reference is read again after each wait
// because the object may have gone in the meantime.
engine::Routine PhotoCamera::EnableParticles() {
    co_await engine::WaitForSeconds(kSparkleDelay);
    if (engine::SceneObject* p = m_Particle.Get()) p->SetActive(true);
    co_await engine::WaitForSeconds(kSparkleSeconds);
    if (engine::SceneObject* p = m_Particle.Get()) p->SetActive(false);
}

// Gives a picture in every case. The paper stand-by has the film texture's size, or the default
// size without one, so CreatePhoto can scale both kinds alike.
std::shared_ptr<engine::Texture2D> PhotoCamera::TakePicture() {
    const std::string name = "photo " + std::to_string(++m_Printed);
    engine::RenderTexture* rt = m_RenderPhoto.Get();
    engine::Camera* film = m_FilmCamera.Get();
    const int w = rt ? rt->Width() : engine::RenderTexture::kDefaultSize;
    const int h = rt ? rt->Height() : engine::RenderTexture::kDefaultSize;
    if (rt && film && engine::RenderModule::Of(*Owner()->GetWorld()).DrawToTexture(*film)) {
        engine::Image seen = rt->ReadPixels();
        // An empty read-back is treated like a failed draw and falls through to the paper.
        if (!seen.Empty()) return engine::Texture2D::FromImage(name, std::move(seen));
    }
    return engine::Texture2D::FromImage(name, engine::Image::Filled(w, h, kPaper));
}

engine::SceneObject* PhotoCamera::CreatePhoto() {
    engine::SceneObject* tmpl = m_PhotoReference.Get();
    engine::SceneObject* body = Body();
    if (!tmpl) return nullptr;
    // As a child of the body, the print waits in the camera; IsLoose relies on that parent to know
    // it.
    engine::SceneObject* photo =
        engine::Instantiate(*tmpl, tmpl->Position(), glm::quat(1, 0, 0, 0), body ? body : Owner());
    if (!photo) return nullptr;
    // m_Printed goes up inside TakePicture, so the + 1 here gives object and texture the same
    // number: with m_Printed at 0 they become "Photo 1" and "photo 1".
    photo->SetName("Photo " + std::to_string(m_Printed + 1));
    std::shared_ptr<engine::Texture2D> picture = TakePicture();
    if (engine::SceneObject* frame = photo->Find("Photo")) {
        if (auto* sr = frame->GetComponent<engine::SpriteRenderer>()) {
            // The print's picture fills the place of the template's own picture, whatever the film's size.
            const engine::Sprite* blank = sr->GetSprite();
            const float worldWidth = blank ? blank->Size().x : 1.0f;
            // Pixels per unit are chosen so the print keeps the template's width: a picture 512
            // pixels wide over a blank 2 units wide gives 256, and 512 / 256 is 2 units again. A
            // blank of zero width would divide by zero, hence the fixed 100.
            const float ppu = worldWidth > 0 ? float(picture->Width()) / worldWidth : 100.0f;
            sr->SetSprite(engine::Sprite::Create(photo->Name(), picture, {}, {0.5f, 0.5f}, ppu));
        }
    }
    // The template is inactive, so its clone has to be switched on. Doing it after TakePicture
    // keeps the new print out of its own picture.
    photo->SetActive(true);
    // Out of the camera the photo belongs to the floor it is picked up on.
    if (auto* gravity = photo->GetComponent<GravityObject>()) {
        engine::Ref<engine::SceneObject> ref(photo);
        // A one-time hook for the first touch, keyed by this camera's owner so that it can be
        // removed by the same key. The photo is held by a Ref because it may be destroyed before
        // anyone touches it. Without a current floor it keeps its parent, but gravity still comes
        // on.
        gravity->AddEvent(ActionType::Down, Owner(), [this, ref] {
            engine::SceneObject* p = ref.Get();
            if (!p) return;
            if (CameraControll* cam = GetCameraControll())
                if (engine::SceneObject* floor = cam->GetCurrentFloorObject()) p->SetParent(floor, true);
            if (auto* g = p->GetComponent<GravityObject>()) {
                g->EnableGravity(true);
                g->RemoveEvent(ActionType::Down, Owner());
            }
        }, kPickDistance);
    }
    if (BlitzEffect* flash = BlitzEffect::m_Instance) {
        flash->Blitz();
    } else if (!m_WarnedNoFlash) {
        m_WarnedNoFlash = true;
        engine::LogWarning("PhotoCamera on \"" + Owner()->Name() + "\": no BlitzEffect in the scene, no flash");
    }
    // Appending keeps the list oldest first, the order LimitPhotos walks it in.
    m_Photos.emplace_back(photo);
    LimitPhotos();
    return photo;
}

int PhotoCamera::LiveCount() const {
    return int(std::count_if(m_Photos.begin(), m_Photos.end(), [](const engine::Ref<engine::SceneObject>& p) {
        return p.Get() && !p->IsDestroying();
    }));
}

// Tells whether LimitPhotos may destroy this photo. Being pressed or held on any of its
// interactable components rules it out, wherever it is parented.
bool PhotoCamera::IsLoose(const engine::SceneObject& photo) const {
    if (photo.IsDestroying()) return false;
    for (const InteractableObject* io : photo.GetComponents<InteractableObject>())
        if (io->m_Pressed || io->m_IsHolding) return false;
    // Waiting in the camera, or lying about on a floor: anything else (a hand, a holder) keeps it.
    const engine::SceneObject* parent = photo.Parent();
    if (parent == Body() || parent == Owner()) return true;
    CameraControll* cam = const_cast<PhotoCamera*>(this)->GetCameraControll();
    // Without a camera controller the floors are unknown, so only a photo without a parent counts
    // as lying about.
    if (!cam) return parent == nullptr;
    for (const auto& floor : cam->m_FloorObjects)
        if (floor.Get() == parent) return true;
    return false;
}

// Dead references go first, so the surplus counts living photos only and the loop can dereference
// every entry. With a limit of 6 and 8 living photos, the two oldest loose ones go; held ones are
// skipped, so the list may stay above the limit for a while.
void PhotoCamera::LimitPhotos() {
    std::erase_if(m_Photos, [](const engine::Ref<engine::SceneObject>& p) { return !p.Get() || p->IsDestroying(); });
    // The limit is at least 1, even if the field holds 0 or less. Comparing before subtracting
    // keeps the unsigned difference from wrapping around.
    size_t over = m_Photos.size() > size_t(std::max(m_MaxPhotos, 1)) ? m_Photos.size() - size_t(std::max(m_MaxPhotos, 1)) : 0;
    for (auto it = m_Photos.begin(); over > 0 && it != m_Photos.end();) {
        if (IsLoose(**it)) {
            Owner()->GetWorld()->Destroy(it->Get()); // its sprite, and with it the picture, goes with it
            it = m_Photos.erase(it);
            --over;
        } else {
            ++it;
        }
    }
}

// ---- PhotoBackground ------------------------------------------------------------------------------

void PhotoBackground::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_CanTween);
    KIVO_FIELD(v, m_Opened);
    KIVO_FIELD(v, m_Index);
    KIVO_FIELD(v, m_Photos);
    KIVO_FIELD(v, m_Holder);
}

void PhotoBackground::OnStartup() {
    InteractableObject::OnStartup();
    // All or nothing: one missing tween empties the list, and ClosePhoto and OpenPhoto do nothing
    // on an empty list.
    if (m_Photos.empty())
        for (int i = 1; i <= kPictures; ++i) {
            engine::SceneObject* pic = Owner()->Find("Photos/Photo" + std::to_string(i));
            auto* tween = pic ? pic->GetComponent<engine::TweenScale>() : nullptr;
            if (!tween) {
                engine::LogWarning("PhotoBackground on \"" + Owner()->Name() + "\": no scale tween on \"Photos/Photo" +
                                   std::to_string(i) + "\"; the backdrop keeps its picture");
                m_Photos.clear();
                break;
            }
            m_Photos.emplace_back(tween);
        }
    if (!m_Holder)
        if (engine::SceneObject* bar = Owner()->Find("PhotoBackgroundBottom"))
            m_Holder = bar->GetComponent<engine::TweenLocalPosition>();
    // The index comes from a field and may not fit the list: 7 with five pictures becomes 4.
    m_Index = m_Photos.empty() ? 0 : std::clamp(m_Index, 0, int(m_Photos.size()) - 1);
}

void PhotoBackground::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    if (!m_CanTween || !m_Opened || m_Photos.empty()) return;
    PlaySound(SoundType::PhotoBackgroundChange);
    ClosePhoto();
}

void PhotoBackground::EndedOne() {
    // A step of the change ends when both the picture and the bar have ended, in either order: rolled
    // up, the next picture comes down; down again, the backdrop takes taps.
    if (m_Waiting <= 0 || --m_Waiting > 0) return;
    // Has to be set before OpenPhoto, which returns at once while it is false. m_Opened still
    // tells which step has just ended: false means rolled up, so the opening follows; true means
    // the whole change is over.
    m_CanTween = true;
    if (!m_Opened) OpenPhoto();
}

void PhotoBackground::ClosePhoto() {
    if (!m_CanTween || m_Photos.empty()) return;
    RunStep(m_Photos[size_t(m_Index)].Get(), false);
    // Moved on only after RunStep has been given the old picture; from the last one, (4 + 1) % 5
    // leads back to 0. From here on m_Index names the picture to come, which OnDisable counts on.
    m_Index = (m_Index + 1) % int(m_Photos.size());
}

void PhotoBackground::OpenPhoto() {
    if (!m_CanTween || m_Photos.empty()) return;
    RunStep(m_Photos[size_t(m_Index)].Get(), true);
}

// Starts one step and counts in m_Waiting how many tweens must report back. Both tweens get their
// ends written anew each time, so the same pair serves both directions.
void PhotoBackground::RunStep(engine::TweenScale* picture, bool down) {
    m_CanTween = false;
    m_Opened = down;
    m_Waiting = 0;
    if (picture) {
        ++m_Waiting;
        if (down) picture->Owner()->SetActive(true);
        // Rolled up means a height scale of 0 with the width and depth left at 1.
        picture->from = down ? glm::vec3(1, 0, 1) : glm::vec3(1);
        picture->to = down ? glm::vec3(1) : glm::vec3(1, 0, 1);
        picture->onFinished = [this, down, ref = engine::Ref<engine::TweenScale>(picture)] {
            if (engine::TweenScale* t = ref.Get()) {
                t->onFinished = nullptr;
                if (!down) t->Owner()->SetActive(false);
            }
            EndedOne();
        };
        picture->ResetToBeginning();
        picture->SetEnabled(true);
    }
    if (engine::TweenLocalPosition* bar = m_Holder.Get()) {
        ++m_Waiting;
        bar->from = down ? kBarUp : kBarDown;
        bar->to = down ? kBarDown : kBarUp;
        bar->onFinished = [this] {
            if (engine::TweenLocalPosition* b = m_Holder.Get()) b->onFinished = nullptr;
            EndedOne();
        };
        bar->ResetToBeginning();
        bar->SetEnabled(true);
    }
    // With neither a picture nor a bar no tween would ever report back and m_CanTween would stay
    // false. One pretended end lets the change go on.
    if (m_Waiting == 0) {
        m_Waiting = 1;
        EndedOne();
    }
}

void PhotoBackground::OnDisable() {
    InteractableObject::OnDisable();
    if (m_CanTween && m_Opened) return;
    // Cut short: the change ends now, with the next picture down and the bar at the bottom.
    m_Waiting = 0;
    // One rule serves both steps: during the roll-up m_Index already names the next picture,
    // during the unrolling it names the one coming down. The handlers are cleared so that no late
    // end reaches EndedOne.
    for (size_t i = 0; i < m_Photos.size(); ++i)
        if (engine::TweenScale* t = m_Photos[i].Get()) {
            t->onFinished = nullptr;
            t->SetEnabled(false);
            const bool shown = int(i) == m_Index;
            t->Owner()->SetLocalScale(shown ? glm::vec3(1) : glm::vec3(1, 0, 1));
            t->Owner()->SetActive(shown);
        }
    if (engine::TweenLocalPosition* bar = m_Holder.Get()) {
        bar->onFinished = nullptr;
        bar->SetEnabled(false);
        bar->SetValue(kBarDown);
    }
    m_CanTween = true;
    m_Opened = true;
}

} // namespace kivo
