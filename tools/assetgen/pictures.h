#pragma once
// Every picture the game uses, each painted onto a canvas of the size the manifest gives.
#include "canvas.h"

namespace art {

// frog_art.cpp
void drawFrogTop(Canvas& c, bool jumping);
void drawFrogShadow(Canvas& c);
void drawFrogFront(Canvas& c);
void drawTongue(Canvas& c);
void drawColorSwatch(Canvas& c);

// leaf_art.cpp
void drawLeaf(Canvas& c, int variant);

// water_art.cpp
void drawWater(Canvas& c);
void drawPondBackground(Canvas& c);
void drawRipple(Canvas& c);
void drawVine(Canvas& c);

// effect_art.cpp
void drawBubbleSheet(Canvas& c);
void drawSplashSheet(Canvas& c);
void drawSparkleSheet(Canvas& c);
void drawStar(Canvas& c);
void drawSnow(Canvas& c);
void drawPointPopup(Canvas& c);

// button_art.cpp
void drawPad(Canvas& c, int direction);  // -1 left, 0 up, 1 right
void drawRestartButton(Canvas& c);
void drawStartButton(Canvas& c);
void drawRankButton(Canvas& c, bool best);
void drawCloseButton(Canvas& c);
void drawUploadButton(Canvas& c);
void drawSoundButton(Canvas& c, bool on);
void drawCheck(Canvas& c);
void drawArrowButton(Canvas& c, bool up);

// panel_art.cpp
void drawPanel(Canvas& c);
void drawPanelDark(Canvas& c);
void drawGameOverPanel(Canvas& c);
void drawRankTitle(Canvas& c, bool best);
void drawRankBar(Canvas& c);
void drawLoadingBar(Canvas& c);
void drawBoardPanel(Canvas& c);
void drawSpeechBubble(Canvas& c, int mood);  // 0 blank, 1 shocked, 2 curious, 3 happy, 4 sad

// medal_art.cpp
void drawMedal(Canvas& c, int level);
// An empty place on the score panel where a medal would sit.
void drawMedalSlot(Canvas& c);

// insect_art.cpp
void drawMayfly(Canvas& c, int wingFrame);
void drawMayflySheet(Canvas& c);
void drawDragonfly(Canvas& c, bool big);

// item_art.cpp
void drawItemPoints(Canvas& c);
void drawItemInsectAway(Canvas& c);
void drawItemTime(Canvas& c);
void drawItemPanel(Canvas& c, int item);  // 0 points, 1 insect, 2 time

// decor_art.cpp
void drawRockWithReeds(Canvas& c);
void drawLotusCluster(Canvas& c);

// title_art.cpp
void drawTitleLogo(Canvas& c);
void drawTitleBackground(Canvas& c);
void drawLoadPanel(Canvas& c);
void drawHouseBanner(Canvas& c);

}  // namespace art
