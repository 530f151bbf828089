// What earlier parses did, kept as a tree of token sequences. The engine's
// work on a token depends on nothing but the tokens before it: which
// actions run, in which order, and where the parse goes on. So the parse of
// a statement whose token kinds begin like an earlier one's can run the
// actions recorded for them without the tables, and only the rest of it is
// worked out by the engine, from the engine state recorded where the known
// part ends. Programs repeat a small number of operand shapes, so nearly
// every statement follows a known path to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

class LrMemo {
public:
    struct Action {
        uint8_t action;
        int8_t argument;
    };
    // The step from a node's parent by one token: the actions the token
    // runs, then either the accepted statement or the node awaiting the next
    // token, with the engine state it is in (states saved, then the current).
    struct Node {
        uint32_t firstAction;
        uint32_t firstState;
        uint16_t actionCount;
        uint8_t stateCount;
        bool accepts;
        // The child found last and its token (-1: none yet): statements of
        // one shape in a row take the same step without the edge table.
        int32_t lastToken = -1;
        uint32_t lastChild = 0;
    };
    static constexpr uint32_t kRoot = 0;
    static constexpr uint32_t kNone = UINT32_MAX;

    LrMemo() { nodes_.push_back({0, 0, 0, 1, false, -1, 0}); states_.push_back(0); }

    // The node reached from `node` by `token`, or kNone.
    uint32_t Find(uint32_t node, int token) {
        Node& from = nodes_[node];
        if (from.lastToken == token) return from.lastChild;
        if (edges_.empty()) return kNone;
        const uint32_t key = Key(node, token);
        const size_t mask = edges_.size() - 1;
        for (size_t i = Spread(key) & mask;; i = (i + 1) & mask) {
            const Edge& e = edges_[i];
            if (e.key == key) {
                from.lastToken = token;
                from.lastChild = e.child;
                return e.child;
            }
            if (e.key == 0) return kNone;
        }
    }
    const Node& At(uint32_t node) const { return nodes_[node]; }
    const Action* Actions(const Node& n) const { return actions_.data() + n.firstAction; }
    const uint16_t* States(const Node& n) const { return states_.data() + n.firstState; }

    // Recording: whether the tree may grow by one more node, the actions
    // being recorded for the next one, and the node itself. A program of a
    // few operand shapes stays far below the bound; one of endless distinct
    // shapes stops recording there and is parsed by the tables alone.
    bool Full() const { return nodes_.size() >= kMaxNodes || actions_.size() >= kMaxActions; }
    // Whether parsing along the memo still pays: each few hundred statements
    // must have found most of their paths known (fewer than four new steps a
    // statement); a source whose every statement has a shape of its own is
    // parsed from the tables alone from then on.
    bool Pays() {
        if (retired_) return false;
        if (++parses_ % kReview == 0) {
            if (nodes_.size() - nodesAtReview_ > 4 * kReview) retired_ = true;
            nodesAtReview_ = nodes_.size();
        }
        return !retired_;
    }
    bool Retired() const { return retired_; }
    std::vector<Action>& Recording() { return actions_; }
    uint32_t Add(uint32_t parent, int token, uint32_t firstAction, bool accepts, const int* saved, int savedCount,
                 int current) {
        const auto child = static_cast<uint32_t>(nodes_.size());
        const auto firstState = static_cast<uint32_t>(states_.size());
        uint8_t stateCount = 0;
        if (!accepts) {
            for (int i = 0; i < savedCount; ++i) states_.push_back(static_cast<uint16_t>(saved[i]));
            states_.push_back(static_cast<uint16_t>(current));
            stateCount = static_cast<uint8_t>(savedCount + 1);
        }
        nodes_.push_back({firstAction, firstState, static_cast<uint16_t>(actions_.size() - firstAction), stateCount,
                          accepts, -1, 0});
        Insert(Key(parent, token), child);
        return child;
    }
    // Drops actions recorded for a step that failed.
    void Drop(uint32_t firstAction) { actions_.resize(firstAction); }

private:
    struct Edge {
        uint32_t key;  // 0: free
        uint32_t child;
    };
    static constexpr size_t kMaxNodes = size_t{1} << 18;
    static constexpr size_t kReview = 256;  // statements between two reviews
    static constexpr size_t kMaxActions = size_t{1} << 20;

    // Tokens are below 1024 (1000 ends all input); nodes below 2^20.
    static uint32_t Key(uint32_t node, int token) { return (node << 10 | static_cast<uint32_t>(token)) + 1; }
    static size_t Spread(uint32_t key) { return (key * 0x9E3779B1u) >> 8; }

    void Insert(uint32_t key, uint32_t child) {
        if ((edgeCount_ + 1) * 2 > edges_.size()) Grow();
        const size_t mask = edges_.size() - 1;
        size_t i = Spread(key) & mask;
        while (edges_[i].key != 0) i = (i + 1) & mask;
        edges_[i] = {key, child};
        ++edgeCount_;
    }
    void Grow() {
        std::vector<Edge> old(edges_.empty() ? 256 : edges_.size() * 2, Edge{0, 0});
        old.swap(edges_);
        const size_t mask = edges_.size() - 1;
        for (const Edge& e : old) {
            if (e.key == 0) continue;
            size_t i = Spread(e.key) & mask;
            while (edges_[i].key != 0) i = (i + 1) & mask;
            edges_[i] = e;
        }
    }

    std::vector<Node> nodes_;
    std::vector<Action> actions_;
    std::vector<uint16_t> states_;
    std::vector<Edge> edges_;
    size_t edgeCount_ = 0;
    size_t parses_ = 0;
    size_t nodesAtReview_ = 1;
    bool retired_ = false;
};

}  // namespace velk
