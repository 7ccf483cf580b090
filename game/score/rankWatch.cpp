/*
 * Turns a tap on a ranking row into a request for that round's recording and hands the reply to
 * the watchRound service. The board must call boardLoaded() first, since releases are ignored
 * while there are no lines. onPress() and onRelease() together tell a tap from a drag, rowAt()
 * finds the row, and fetch() allows one request at a time through fetching_.
 */
#include "game/score/rankWatch.h"

#include <cmath>

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene/camera_math.h"
#include "engine/core/services/http_client.h"
#include "game/common/ranking_paths.h"
#include "game/score/onlineText.h"

namespace game {

namespace {
constexpr float kRowPitch = 0.5174f;
}  // namespace

void rankWatch::describe(engine::Fields& f) {
    f.field("rows", rows);
    f.field("rowsObj", rowsObj);
    f.field("viewCamera", viewCamera);
    f.field("statusObj", statusObj);
    f.field("tapSlop", tapSlop);
}

void rankWatch::boardLoaded(std::string list, std::vector<std::string> lines) {
    list_ = std::move(list);
    lines_ = std::move(lines);
}

void rankWatch::onPress() { pressedAt_ = input().pointerPosition(); }

void rankWatch::onRelease() {
    if (!engine().services().watchRound || lines_.empty() || fetching_) return;
    engine::Vec2 at = input().pointerPosition();
    // A drag of the list is no tap.
    float slop = tapSlop * static_cast<float>(engine().screen().height);
    // Both axes share the limit taken from the height: 0.02 of 1000 pixels allows 20 either way.
    if (std::fabs(at.x - pressedAt_.x) > slop || std::fabs(at.y - pressedAt_.y) > slop) return;
    int row = rowAt(at);
    if (row >= 0 && row < static_cast<int>(lines_.size()) && row < rows) run(fetch(row));
}

int rankWatch::rowAt(engine::Vec2 point) {
    if (!rowsObj || !viewCamera || !viewCamera->camera()) {
        missing("rowsObj or viewCamera");
        return -1;
    }
    engine::ScreenSize screen = engine().screen();
    if (!engine::insideViewport(*viewCamera, point, screen)) return -1;
    // Counts only the bars that pass the filter, so the index matches lines_. Counting a bar about
    // to be destroyed would shift the rows after it.
    int row = 0;
    for (engine::SceneObject* bar : rowsObj->children()) {
        // The rows' bars, in the order the board built them; the column labels are the list's own.
        if (bar->clonedFrom().empty() || bar->destroyPending() || bar->name().rfind("mdObj", 0) == 0) continue;
        engine::Vec3 centre = engine::worldToScreen(*viewCamera, bar->position(), screen);
        engine::Vec3 next = engine::worldToScreen(*viewCamera, bar->position() + engine::Vec3{0, kRowPitch, 0}, screen);
        // Half the projected pitch reaches midway to the next row: if the pitch spans 40 pixels, a
        // bar takes points up to 20 from its centre.
        if (std::fabs(point.y - centre.y) <= std::fabs(next.y - centre.y) / 2) return row;
        ++row;
    }
    return -1;
}

void rankWatch::status(const std::string& text) {
    if (statusObj && statusObj->label()) statusObj->label()->text = text;
}

// The form copies the list name and line before the wait, so a board loaded meanwhile does not
// alter this request. Rows are sent counting from 1.
engine::Sequence rankWatch::fetch(int row) {
    fetching_ = true;
    status("round loading..");
    std::vector<std::pair<std::string, std::string>> form{{"dataRead", list_},
                                                          {"dataRow", std::to_string(row + 1)},
                                                          {"dataShown", lines_[static_cast<size_t>(row)]}};
    auto pending = http().postForm(online::serverBase(settings()) + ranking::kWatchPath, form);
    engine::HttpReply reply = co_await pending;
    fetching_ = false;
    // An empty text means success; otherwise it holds the reason that is logged and shown.
    std::string why = reply.ok ? engine().services().watchRound(reply.text) : engine::describeFailure(reply);
    if (why.empty()) {
        status("");
        co_return;
    }
    log().info("watch fail.. " + why);
    status(reply.status == 404 ? "no round to watch" : "watch fail.. " + why);
}

}  // namespace game
