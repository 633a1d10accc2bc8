/*
 * Registers two clipping components and, on creation, gives the owner a RectTransform if it has
 * none, since clipping needs a rect.
 */
#include "engine/ui/mask.h"

#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

KIVO_COMPONENT(Mask);
KIVO_COMPONENT(RectMask2D);

void Mask::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_ShowMaskGraphic);
}

void Mask::OnCreate() {
    RectTransform::Of(Owner());
}
void RectMask2D::OnCreate() {
    RectTransform::Of(Owner());
}

} // namespace engine
