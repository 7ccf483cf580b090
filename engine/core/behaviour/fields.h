#pragma once
// A behaviour (or a part) lists its public fields through this visitor: the scene loader fills them from
// content, the dump reads them, and cloning re-points references inside the copy.
#include <string>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/scene/scene_object.h"
#include "engine/core/scene/shared_text.h"

namespace engine {

class Fields {
public:
    virtual ~Fields() = default;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, unsigned& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Rect& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, ObjRef& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<Vec3>& v) = 0;
    virtual void field(const char* name, std::vector<ObjRef>& v) = 0;
    // Text that copies share, read and written through the plain forms above.
    virtual void field(const char* name, SharedText& v) {
        std::string text = v;
        field(name, text);
        if (!(v == text)) v = std::move(text);
    }
    virtual void field(const char* name, SharedTexts& v) {
        std::vector<std::string> list = v.strings();
        field(name, list);
        if (list != v.strings()) v = std::vector<SharedText>(list.begin(), list.end());
    }
};

}  // namespace engine
