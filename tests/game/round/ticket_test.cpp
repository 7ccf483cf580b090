// The round ticket asked for at the start pad: the countdown never waits for it.
#include <gtest/gtest.h>

#include "common/run_helpers.h"
#include "engine/core/replay/recording.h"
#include "game/round/moveBase.h"

namespace {

const char* kTicket = "1.k1.00000000000000ab.1767225600000.c2lnbmVkIGJ5IG5vYm9keQ";

struct Started {
    long long three = 0, start = 0;  // the frames showing "3" and "START"
    size_t ticketRequests = 0;
    std::string ticket;      // the one the round's recording carries
    nlohmann::json objects;  // the world two seconds after "START"
};

// A round started from the title, the server answering the ticket request `replyAfter` frames after it.
Started startRound(bool tickets, int replyAfter) {
    headless::Options o = test::options(0);
    o.roundTickets = tickets;
    headless::Run run(o);
    run.addScript("@1 reply /app/padrank/T_padrank.php 200 " + std::to_string(replyAfter) + " " + kTicket +
                  "\n@10 press btn_Start\n@11 release btn_Start\n");
    run.boot();
    Started s;
    while (run.engine().frame() < 1000 && !s.start) {
        run.stepFrames(1);
        auto* rig = run.world().findActive("moveBase");
        auto* label = rig ? rig->behaviour<game::moveBase>()->startText.get() : nullptr;
        std::string text = label && label->label() ? label->label()->text : "";
        if (text == "3" && !s.three) s.three = run.engine().frame();
        if (text == "START") s.start = run.engine().frame();
    }
    run.stepFrames(120);
    for (const auto& r : run.http().sent())
        s.ticketRequests += r.pending->request.url.ends_with("/app/padrank/T_padrank.php") &&
                            r.pending->request.body == "dataTicket=round";
    engine::RecordingReader reader;
    EXPECT_TRUE(reader.openHeader(run.engine().recorder().bytes())) << reader.error();
    s.ticket = reader.header().ticket;
    s.objects = run.dump()["objects"];
    return s;
}

TEST(roundTicket, theCountdownRunsAsItAlwaysDidAndATicketLaterThanStartIsNotUsed) {
    const Started none = startRound(false, 10);
    const Started quick = startRound(true, 10);
    // Five seconds: the answer comes after "START".
    const Started slow = startRound(true, 300);
    EXPECT_EQ(none.ticketRequests, 0u);
    EXPECT_EQ(quick.ticketRequests, 1u);
    EXPECT_EQ(slow.ticketRequests, 1u);
    for (const Started* s : {&quick, &slow}) {
        EXPECT_EQ(s->three, none.three);
        EXPECT_EQ(s->start, none.start);
    }
    EXPECT_GT(none.start, 0);
    EXPECT_EQ(quick.ticket, kTicket);
    EXPECT_EQ(slow.ticket, "");
    EXPECT_EQ(none.ticket, "");
    EXPECT_EQ(slow.objects, none.objects);
}

}  // namespace
