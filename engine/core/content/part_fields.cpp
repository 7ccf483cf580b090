/*
 * Passes the content values of each scene part, under fixed key names, to a Fields visitor that
 * receives them by reference. The functions do no checking of their own, so what happens to a
 * value is up to the visitor, and a value it leaves alone keeps what the part already had.
 */
#include "engine/core/content/part_fields.h"

namespace engine {

void describePart(Fields& f, MeshRenderer& r) {
    f.field("size", r.size);
    f.field("order", r.order);
    f.field("enabled", r.enabled);
}

void describePart(Fields& f, Material& m) {
    f.field("name", m.name);
    f.field("color", m.color);
    f.field("texture", m.texture);
    f.field("offset", m.offset);
    f.field("scale", m.scale);
}

void describePart(Fields& f, TextLabel& l) {
    f.field("text", l.text);
    f.field("size", l.size);
    f.field("color", l.color);
    // The visitor sees alignment as text, so the enum is turned into a word and back. Right
    // becomes "right" and returns as Right; a word other than "left" or "right" ends as Center.
    std::string align = l.align == TextAlign::Left ? "left" : l.align == TextAlign::Right ? "right" : "center";
    f.field("align", align);
    l.align = align == "left" ? TextAlign::Left : align == "right" ? TextAlign::Right : TextAlign::Center;
    f.field("lineSpacing", l.lineSpacing);
    f.field("anchorTop", l.anchorTop);
    f.field("order", l.order);
    f.field("bold", l.bold);
    f.field("outline", l.outline);
}

void describePart(Fields& f, Camera& c) {
    f.field("size", c.size);
    f.field("viewport", c.viewport);
    f.field("depth", c.depth);
    f.field("clear", c.clearColor);
    f.field("background", c.background);
    f.field("cullingMask", c.cullingMask);
    f.field("enabled", c.enabled);
}

void describePart(Fields& f, Collider& c) {
    f.field("center", c.center);
    f.field("size", c.size);
    f.field("trigger", c.trigger);
    f.field("enabled", c.enabled);
}

void describePart(Fields& f, AudioSource& a) {
    f.field("clip", a.clip);
    f.field("volume", a.volume);
    f.field("loop", a.loop);
    f.field("playOnStart", a.playOnStart);
}

}  // namespace engine
