/*
 * Checks that the parts of a parsed ArtContents fit together and throws ArtError with the path of
 * the first problem found. A first pass resolves the names that symbols use: bitmaps, sounds,
 * labels, goto targets and placed symbols. A second pass walks the placement graph for cycles,
 * depth and size. The order matters, because the walk looks up placed symbols without checking
 * that they exist.
 */
#include "rt/art/ArtValidator.h"

#include "rt/art/ArtError.h"
#include "rt/art/ArtLimits.h"

#include <algorithm>
#include <set>

namespace rt {

namespace {

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

std::string framePath(const ArtSymbol& s, int firstFrame) {
    return "symbols." + s.name + " frame " + std::to_string(firstFrame);
}

void checkGraphics(const ArtSymbol& s, const std::set<std::string>& bitmaps) {
    for (auto& g : s.graphics)
        if (g.op == ArtGraphicsCommand::Op::BeginBitmapFill && !bitmaps.count(g.bitmap))
            throw ArtError("symbols." + s.name + ".graphics", "unknown bitmap " + inQuotes(g.bitmap));
}

void checkClip(const ArtContents& c, const ArtSymbol& s, const std::set<std::string>& sounds) {
    // Labels are gathered in a pass of their own so that a goto may name a label that comes later
    // in the clip.
    std::set<std::string> labels;
    int frame = 1;
    for (auto& run : s.frames) {
        if (!run.label.empty() && !labels.insert(run.label).second)
            throw ArtError(framePath(s, frame), "duplicate label " + inQuotes(run.label));
        // Frames count from 1 and a run covers `span` of them: after a first run of span 5, the
        // second is reported as frame 6.
        frame += run.span;
    }
    int total = s.totalFrames();
    frame = 1;
    for (auto& run : s.frames) {
        auto where = framePath(s, frame);
        for (auto& p : run.children)
            if (!c.symbols.count(p.symbol)) throw ArtError(where, "child " + inQuotes(p.key) + " places unknown symbol " + inQuotes(p.symbol));
        if (!run.sound.empty() && !sounds.count(run.sound)) throw ArtError(where, "unknown sound " + inQuotes(run.sound));
        for (auto& a : run.actions) {
            if (a.kind != FrameAction::Kind::GotoAndStop && a.kind != FrameAction::Kind::GotoAndPlay) continue;
            // A label takes precedence: the frame number is range-checked only when the label is
            // empty.
            if (!a.label.empty() && !labels.count(a.label)) throw ArtError(where, "goto to unknown label " + inQuotes(a.label));
            if (a.label.empty() && (a.frame < 1 || a.frame > total))
                throw ArtError(where, "goto to frame " + std::to_string(a.frame) + " past the end (the clip has " +
                                          std::to_string(total) + " frames)");
        }
        frame += run.span;
    }
}

// Depth-first walk of "symbol places symbol": finds cycles, measures the
// nesting depth and the number of objects one instance holds at a time.
class Graph {
public:
    explicit Graph(const ArtContents& c) : c_(c) {}

    // Results are kept per symbol, so one placed in many spots has its frames scanned once.
    // `depth` is 1 for the symbol a walk starts from.
    void walk(const std::string& name, int depth) {
        auto& st = state_[name];
        if (st.done) return;
        if (st.onPath) throw ArtError("symbols." + name, "symbol contains itself (through " + pathText(name) + ")");
        // Stops the recursion itself from running too deep, before this symbol's children are
        // visited.
        if (depth > ArtLimits::MAX_SYMBOL_DEPTH)
            throw ArtError("symbols." + name, "symbols nested too deeply (more than " +
                                                  std::to_string(ArtLimits::MAX_SYMBOL_DEPTH) + " levels)");
        st.onPath = true;
        path_.push_back(name);
        auto& s = c_.symbols.at(name);
        int deepest = 0;
        // Sums are doubles because shared symbols multiply: if each level places the next one
        // twice, the count roughly doubles per level.
        double heaviest = 0, mostCommands = 0;
        for (auto& run : s.frames) {
            double frameObjects = 0, frameCommands = 0;
            for (auto& p : run.children) {
                // Must come before the at() below, which relies on the child's finished state.
                walk(p.symbol, depth + 1);
                auto& child = state_.at(p.symbol);
                deepest = std::max(deepest, child.height);
                frameObjects += child.objects;
                frameCommands += child.commands;
            }
            heaviest = std::max(heaviest, frameObjects);
            mostCommands = std::max(mostCommands, frameCommands);
        }
        path_.pop_back();
        auto& done = state_[name];
        done.onPath = false;
        done.done = true;
        done.height = deepest + 1;
        // Only one frame shows at a time, so the busiest counts, not the sum: frames holding 3 and
        // 5 objects give 1 + 5 = 6.
        done.objects = 1 + heaviest;
        done.commands = double(s.graphics.size()) + mostCommands;
        // A finished child returns before the depth check above, so its stored height is counted
        // here. At depth 4 with a child of height 3, this symbol has height 4 and the deepest
        // level is 4 + 4 - 1 = 7.
        if (depth + done.height - 1 > ArtLimits::MAX_SYMBOL_DEPTH)
            throw ArtError("symbols." + name, "symbols nested too deeply (more than " +
                                                  std::to_string(ArtLimits::MAX_SYMBOL_DEPTH) + " levels)");
        if (done.objects > ArtLimits::MAX_OBJECTS_PER_INSTANCE)
            throw ArtError("symbols." + name, "one instance would hold more than " +
                                                  std::to_string(int(ArtLimits::MAX_OBJECTS_PER_INSTANCE)) + " objects");
        if (done.commands > ArtLimits::MAX_COMMANDS_PER_INSTANCE)
            throw ArtError("symbols." + name, "one instance would hold more than " +
                                                  std::to_string(int(ArtLimits::MAX_COMMANDS_PER_INSTANCE)) +
                                                  " drawing commands");
    }

private:
    struct State {
        bool onPath = false, done = false;
        int height = 0;      // levels of symbols from this one down, itself included
        double objects = 0;  // objects alive in one instance at its busiest frame
        double commands = 0; // drawing commands those objects hold
    };
    // Expects `again` to be on the current path. With path a, b, c and `again` b it gives "b -> c
    // -> b", leaving out the lead-in a.
    std::string pathText(const std::string& again) const {
        std::string out;
        auto from = std::find(path_.begin(), path_.end(), again);
        for (auto it = from; it != path_.end(); ++it) out += *it + " -> ";
        return out + again;
    }
    const ArtContents& c_;
    std::map<std::string, State> state_;
    std::vector<std::string> path_;
};

} // namespace

void ArtValidator::validate(const ArtContents& c) {
    auto root = c.symbols.find(c.root);
    if (root == c.symbols.end()) throw ArtError("root", "the root symbol " + inQuotes(c.root) + " does not exist");
    if (root->second.kind != ArtSymbol::Kind::Clip) throw ArtError("root", "the root symbol " + inQuotes(c.root) + " is not a clip");

    std::set<std::string> bitmaps, sounds;
    for (auto& b : c.bitmaps) bitmaps.insert(b.id);
    for (auto& s : c.sounds) sounds.insert(s.id);

    for (auto& [name, s] : c.symbols) {
        checkGraphics(s, bitmaps);
        if (s.kind == ArtSymbol::Kind::Bitmap && !bitmaps.count(s.bitmap))
            throw ArtError("symbols." + name + ".bitmap", "unknown bitmap " + inQuotes(s.bitmap));
        if (s.kind == ArtSymbol::Kind::Clip) checkClip(c, s, sounds);
    }
    Graph g(c);
    // Starting from every symbol, not just the root, also covers symbols the root never reaches.
    for (auto& [name, s] : c.symbols) g.walk(name, 1);
}

} // namespace rt
