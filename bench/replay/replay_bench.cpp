// Records a long round and its bonus game as a phone would (a 60 Hz display with a little jitter,
// whole-millisecond steps), then reports the recording's size, one core's replay speed and the
// server's replay pool throughput at several thread counts. Figures only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/core/replay/step_clock.h"
#include "game/round/frog.h"
#include "game/round/frogEmo.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"
#include "game/score/scoreUpload.h"
#include "replay/replayPool.h"
#include "replay/unpack.h"
#include "tools/headless_runner/runner.h"

namespace {

using Clock = std::chrono::steady_clock;

// A session that stops short of its upload keeps `field` empty, and main takes that as failure.
// Score and jump stay as the form's text.
struct Session {
    std::string field;  // as the upload carries it
    std::string score, jump;
    long long frames = 0;
    int landings = 0;
    double roundSeconds = 0;
};

// Gives the value still percent-encoded. For the last field find returns npos, and substr then
// cuts the huge length to the end of the body. The first "key=" in the body wins; a missing key
// gives an empty string.
std::string formValue(const std::string& body, const std::string& key) {
    size_t at = body.find(key + "=");
    if (at == std::string::npos) return {};
    at += key.size() + 1;
    return body.substr(at, body.find('&', at) - at);
}

// Plays for `roundSeconds` of round clock (jumping as soon as the frog rests), loses, takes the bonus
// game, catches flies, and uploads.
Session playSession(uint64_t seed, double roundSeconds) {
    headless::Options o;
    o.scene = 1;
    o.seed = seed;
    o.record = true;
    headless::Run run(o);
    engine::Engine& e = run.engine();
    engine::StepClock clock;
    // The recording's header carries this rate, and runnerSeconds divides each frame's ticks by it
    // to get seconds back.
    e.recorder().setTicksPerSecond(clock.ticksPerSecond());
    run.boot();
    std::mt19937 jitterGen(static_cast<unsigned>(seed));
    std::normal_distribution<double> jitter(0.0, 0.0003);
    double display = 0;
    auto step = [&] {
        // The jitter adds up in `display`, so frames drift as a real display's would: about 16.67
        // ms each, with a standard deviation of 0.3 ms.
        display += 1.0 / 60.0 + jitter(jitterGen);
        e.step(clock.step(display));
    };
    // Press and release fall in separate frames, so a tap that finds its target advances the game
    // by two frames; one that doesn't advances none.
    auto tap = [&](const std::string& name) {
        engine::Vec2 p;
        if (!run.pointOn(name, p)) return false;
        e.input().pointerDown(p);
        step();
        e.input().pointerUp(p);
        step();
        return true;
    };
    Session s;
    engine::World& w = run.world();
    auto* frogObject = w.findAny("frog");
    auto* f = frogObject->behaviour<game::frog>();
    auto* rig = w.findAny("moveBase")->behaviour<game::moveBase>();
    double started = -1;
    // The frame cap, shared with the waits below, is about 111 minutes at 60 Hz (400000 / 60 s)
    // and ends a session that gets stuck.
    while (e.sceneIndex() == 1 && e.frame() < 400000) {
        // Latched once, at the first frame seen with the round running, so the round's length
        // leaves out the time before it. Resting needs the same flag, so `started` is set before
        // `over` reads it.
        if (rig->start && started < 0) started = e.elapsed();
        bool resting = rig->start && !f->state && !f->stateFail && !f->gameOver;
        engine::SceneObject* leaf = w.findActive("lotusLeaf" + std::to_string(f->num));
        if (resting && leaf) {
            // The next leaf's side picks the pad: a leaf 2 units to the right gives pad1, 2 to the
            // left pad3, and one within half a unit pad2.
            float dx = leaf->position().x - frogObject->position().x;
            const char* right = dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
            // Any pad but the right one loses the round: pad2 normally, pad1 when pad2 is the
            // right one.
            const char* wrong = std::string(right) == "pad2" ? "pad1" : "pad2";
            bool over = e.elapsed() - started >= roundSeconds;
            tap(over ? wrong : right);
            if (over) {
                s.roundSeconds = e.elapsed() - started;
                break;
            }
        }
        step();
    }
    s.landings = game::lotusLeafCreat::i - 4;
    auto* emo = w.findAny("frogEmo")->behaviour<game::frogEmo>();
    while (!emo->btnState && e.frame() < 400000) step();
    tap("frogEmo");
    while (e.sceneIndex() != 0 && e.frame() < 400000) step();
    step();
    engine::SceneObject* control = nullptr;
    // Taps on every eighth pass until an active upload control appears. A tap steps two frames of
    // its own, so `k` counts passes rather than frames.
    for (long long k = 0; !control && k < 3000; ++k) {
        if (k % 8 == 0) tap("bonusFrog");
        step();
        for (const auto& obj : w.objects())
            if (!obj->isTemplate() && obj->activeInHierarchy() && obj->behaviour<game::scoreUpload>())
                control = obj.get();
    }
    if (!control) return s;
    for (int k = 0; k < 10; ++k) step();
    tap(control->name());
    run.keyboard().type("Ann");
    step();
    run.keyboard().done();
    step();
    s.frames = e.frame();
    if (run.http().sent().empty()) return s;
    // The reference points into the run's own request, so the fields are copied out before `run`
    // ends with this function.
    const std::string& body = run.http().sent().back().pending->request.body;
    s.field = formValue(body, "dataReplay");
    s.score = formValue(body, "dataCHK");
    std::string write = formValue(body, "dataWrite");
    // The jump count follows the last encoded comma: "12%3DAnn%2C34" gives "34", the 3 skipping
    // "%2C" itself.
    s.jump = write.substr(write.rfind("%2C") + 3);
    return s;
}

// The headless runner stepping the recording's frames with their inputs from the round's recorded start:
// the engine's own cost for these frames, with nothing of the replay's (no unpacking, reading, caps or
// checkpoints). Seconds for the frames alone; `hash` gets the state reached.
double runnerSeconds(const std::string& raw, uint64_t& hash) {
    engine::RecordingReader reader;
    if (!reader.open(raw, {1000000, 1000000, 1000000})) return -1;
    // Decoded up front, so the timed loop below holds no reading.
    std::vector<engine::RecordedFrame> frames;
    for (engine::RecordedFrame f; reader.next(f);) frames.push_back(f);
    headless::Options o;
    o.scene = 1;
    headless::Run run(o);
    std::string error;
    // The recorded start has to be in place before boot, which builds the scene from it. A failure
    // here gives -1 seconds, as an unreadable recording does.
    if (!replay::startFrom(reader.header(), run.engine(), run.settings(), error)) return -1;
    run.boot();
    engine::Engine& e = run.engine();
    const double rate = reader.header().ticksPerSecond;
    auto t0 = Clock::now();
    for (const auto& f : frames) {
        // Input is queued ahead of the step that consumes it, keeping each tap in the frame it was
        // recorded in.
        replay::queueInput(f, e);
        e.step(static_cast<double>(f.ticks) / rate);
    }
    // Taken before the digest, so hashing the state isn't timed.
    double took = std::chrono::duration<double>(Clock::now() - t0).count();
    engine::StateDigest d;
    engine::digestState(e, d);
    hash = d.hash;
    return took;
}

// Sorts its own copy. Of 15 values it takes the eighth; an even count gives the upper of the
// middle two.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// usage: replay_bench [ROUND_SECONDS] [REPLAYS] [--upload FILE]
//   defaults: 180 s, 2000 replays per thread count; --upload writes the session's upload body and stops.
int main(int argc, char** argv) {
    double seconds = 180;
    int replays = 2000, positional = 0;
    std::string uploadFile;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (a == "--upload" && k + 1 < argc) uploadFile = argv[++k];
        else if (positional++ == 0) seconds = std::atof(argv[k]);
        else replays = std::atoi(argv[k]);
    }
    Session s = playSession(3, seconds);
    if (s.field.empty()) {
        std::fprintf(stderr, "the session did not reach its upload\n");
        return 1;
    }
    if (!uploadFile.empty()) {
        FILE* f = std::fopen(uploadFile.c_str(), "w");
        if (!f) return 1;
        // With score 12 and jump 34 this starts dataCHK=12&dataWrite=12%3DAnn%2C34, the form
        // playSession takes apart.
        std::fprintf(f, "dataCHK=%s&dataWrite=%s%%3DAnn%%2C%s&dataReplay=%s", s.score.c_str(), s.score.c_str(),
                     s.jump.c_str(), s.field.c_str());
        std::fclose(f);
        return 0;
    }
    auto packed = replay::fromBase64url(s.field);
    auto raw = replay::inflateCapped(*packed, 1 << 20);
    std::printf("recording: %.0f s round (%d landings) + bonus game, %lld frames: raw %zu B, zlib %zu B, field %zu B\n",
                s.roundSeconds, s.landings, s.frames, raw ? raw->size() : 0, packed->size(), s.field.size());

    replay::Replayer one(FROG_CONTENT_DIR);
    replay::Outcome o;
    // Taking turns, so both see the same machine: the whole replay (unpacking, reading, booting, every
    // frame and checkpoint) beside the runner's frames alone.
    std::vector<double> replayTimes, runTimes;
    uint64_t runnerHash = 0;
    for (int k = 0; k < 15; ++k) {
        auto t0 = Clock::now();
        o = one.playField(s.field);
        replayTimes.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        runTimes.push_back(runnerSeconds(*raw, runnerHash));
    }
    double single = median(replayTimes), runner = median(runTimes);
    std::printf("one replay: %s, score %d (claimed %s), %lld frames in %.1f ms: %.0f frames/s on one core\n",
                o.error.empty() ? "played" : o.error.c_str(), o.score, s.score.c_str(), o.frames, single * 1000,
                o.frames / single);
    // Equal hashes show that both sides reached the same state, so the ratio compares the same
    // work.
    std::printf(
        "the runner for the same frames: %.1f ms (%s state); replay / runner: %.2f (medians of 15, taking turns)\n",
        runner * 1000, runnerHash == o.stateHash ? "the same" : "ANOTHER", single / runner);

    int32_t score = std::atoi(s.score.c_str()), jumps = std::atoi(s.jump.c_str());
    unsigned cores = std::thread::hardware_concurrency();
    // The pool beside its floor, taking turns three times: as many threads at the pool's priority stepping
    // the same frames through the runner (their frames alone), on the same machine at the same time.
    auto poolRate = [&](unsigned threads) {
        frogrank::ReplayPool::Options po;
        po.threads = threads;
        po.queue = 4096;
        frogrank::ReplayPool pool(po);
        // fetch_sub returns the value before the subtraction, so exactly `replays` calls see a
        // positive number, however the clients interleave.
        std::atomic<int> left{replays}, verified{0};
        std::vector<std::thread> clients;
        auto began = Clock::now();
        // Two clients per thread, each waiting for its verdict, keep another upload ready when a
        // thread finishes one. With 8 threads at most 16 are outstanding, well within the queue.
        for (unsigned c = 0; c < threads * 2; ++c)
            clients.emplace_back([&] {
                while (left.fetch_sub(1) > 0)
                    if (pool.verify(s.field, score, jumps).kind == frogrank::ReplayVerdict::Kind::verified) ++verified;
            });
        for (auto& c : clients) c.join();
        return verified.load() / std::chrono::duration<double>(Clock::now() - began).count();
    };
    auto floorRate = [&](unsigned threads) {
        std::atomic<int> left{replays};
        // Each worker writes only its own slot, and the sums are read after the joins, so no lock
        // is needed.
        std::vector<double> framesSeconds(threads, 0.0);
        std::vector<int> runsDone(threads, 0);
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Linux keeps niceness per thread, so passing the thread id lowers this worker
                // alone.
                setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), frogrank::ReplayPool::Options{}.nice);
                uint64_t hash = 0;
                while (left.fetch_sub(1) > 0) {
                    framesSeconds[t] += runnerSeconds(*raw, hash);
                    ++runsDone[t];
                }
            });
        for (auto& w : workers) w.join();
        // Booting is left out of the frame times, so wall time won't do; the busiest worker's
        // frame time stands for it. 2000 runs with 10 s on the busiest make 200 rounds/s.
        double busiest = *std::max_element(framesSeconds.begin(), framesSeconds.end());
        int runs = 0;
        for (int n : runsDone) runs += n;
        return runs / busiest;
    };
    for (unsigned threads : {1u, 4u, 8u, cores}) {
        std::vector<double> pools, floors;
        for (int turn = 0; turn < 3; ++turn) {
            pools.push_back(poolRate(threads));
            floors.push_back(floorRate(threads));
        }
        double p = median(pools), f = median(floors);
        // The seconds printed are worked back from the median rate: 2000 replays at 400/s show as
        // 5.00 s.
        std::printf(
            "pool of %u threads: %d verified in %.2f s: %.0f verified uploads/s; the runner's frames on %u "
            "threads: %.0f rounds/s; pool / runners: %.2f (medians of 3, taking turns)\n",
            threads, replays, replays / p, p, threads, f, p / f);
    }
    return 0;
}
