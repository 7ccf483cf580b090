/*
 * Animates a sheet by sliding the material's offset from cell to cell, with the scale cut to one
 * cell. onStart() repairs unusable sheet numbers and sets the scale, then _setup() shows the first
 * cell and, by _loop, begins a pass or leaves the next step to nextTiling() or a release. The
 * passes and nextTiling() advance the same _x, _y and index, which go back to the sheet's start
 * after the last cell.
 */
#include "game/fx/easy_sprite_zaq.h"

#include "engine/core/scene/world.h"

namespace game {

void easy_sprite_zaq::describe(engine::Fields& f) {
    f.field("hor_row", hor_row);
    f.field("ver_col", ver_col);
    f.field("framePerSecond", framePerSecond);
    f.field("_x", _x);
    f.field("_y", _y);
    f.field("i", i);
    f.field("j", j);
    f.field("index", index);
    f.field("_loop", _loop);
    f.field("_state", _state);
    f.field("_selfDelete", _selfDelete);
}

bool easy_sprite_zaq::invoke(const std::string& operation, const std::vector<std::string>&) {
    if (operation == "nextTiling") nextTiling();
    else if (operation == "_setup") _setup();
    else return false;
    return true;
}

engine::Material* easy_sprite_zaq::sheet() {
    engine::MeshRenderer* r = object().renderer();
    if (!r) {
        missing("no renderer to show the sheet on");
        return nullptr;
    }
    return &r->sharedMaterial();
}

void easy_sprite_zaq::show(float x, float y) {
    if (engine::Material* m = sheet()) m->offset = {x, y};
}

void easy_sprite_zaq::onStart() {
    // A sheet without cells or a stopped clock would spin a pass forever inside one frame.
    if (hor_row < 1 || ver_col < 1 || !(framePerSecond > 0)) {
        missing("sheet needs hor_row and ver_col of at least 1 and framePerSecond above 0");
        if (hor_row < 1) hor_row = 1;
        if (ver_col < 1) ver_col = 1;
        // Negated so that NaN falls back to 10 as well.
        if (!(framePerSecond > 0)) framePerSecond = 10;
    }
    if (engine::Material* m = sheet()) m->scale = {1.0f / hor_row, 1.0f / ver_col};
    _setup();
}

void easy_sprite_zaq::_setup() {
    // The first row sits at the high end of y: with four rows its offset is 0.75.
    show(0, 1.0f - 1.0f / ver_col);
    switch (_loop) {
        case 1:
            _state = "LoopMode";
            run(updateTiling());
            break;
        case 2:
            _state = "OnceMode";
            run(onceTiling());
            break;
        case 3: _state = "NextMode"; break;
        default: break;
    }
}

void easy_sprite_zaq::onRelease() {
    if (_loop == 4) run(onceTiling());
}

engine::Sequence easy_sprite_zaq::updateTiling() { return tiling(false); }

engine::Sequence easy_sprite_zaq::onceTiling() { return tiling(true); }

engine::Sequence easy_sprite_zaq::tiling(bool once) {
    bool first = true;
    while (once ? first : _state == "LoopMode") {
        first = false;
        j = 0;
        while (j < ver_col) {
            // _y rests at 1, one row above the first, so the step down comes before the row is
            // shown.
            _y -= 1.0f / ver_col;
            i = 0;
            while (i < hor_row) {
                ++index;
                show(_x, _y);
                co_await seconds(1.0 / framePerSecond);
                _x += 1.0f / hor_row;
                // On a 4 by 2 sheet the eighth frame ends the pass; resetting here, after its
                // wait, keeps that frame on screen for its full time.
                if (index >= hor_row * ver_col) {
                    _x = 0;
                    _y = 1;
                    index = 0;
                    if (once) {
                        _setup();
                        if (_selfDelete) world().destroy(object());
                        // In once mode the set-up has just begun the next pass on these same
                        // counters; this one bows out so that only one pass ever runs.
                        if (_loop == 2) co_return;
                    }
                }
                ++i;
            }
            ++j;
        }
    }
}

void easy_sprite_zaq::nextTiling() {
    if (_loop != 3) return;
    // The first call shows the cell _setup() already put up. On a 4 by 2 sheet, calls one to four
    // show x from 0 to 0.75 at y 0.5, the fifth drops to y 0, and after the eighth everything
    // starts over.
    if (i == 0) _y -= 1.0f / ver_col;
    show(_x, _y);
    ++index;
    ++i;
    if (_x < 1) _x += 1.0f / hor_row;
    if (i >= hor_row) {
        i = 0;
        _x = 0;
    }
    if (index == hor_row * ver_col) {
        _x = 0;
        _y = 1;
        index = 0;
    }
}

}  // namespace game
