#pragma once
// Names a serialised field by its member's own token, so the file key and the member cannot drift
// apart: KIVO_PROP_FIELD(v, m_Speed) is v.Field("m_Speed", m_Speed).
#define KIVO_PROP_FIELD(visitor, member) (visitor).Field(#member, member)
