#pragma once
// The parts of a scene object list their content values through the same visitor as behaviour fields,
// so one guarded reader loads them. Does not cover a renderer's material or an animation's clips.
#include "engine/core/behaviour/fields.h"
#include "engine/core/scene/components.h"

namespace engine {

void describePart(Fields& f, MeshRenderer& r);
void describePart(Fields& f, Material& m);
void describePart(Fields& f, TextLabel& l);
void describePart(Fields& f, Camera& c);
void describePart(Fields& f, Collider& c);
void describePart(Fields& f, AudioSource& a);

}  // namespace engine
