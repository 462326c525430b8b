#pragma once

#include <deque>
#include <utility>
#include <vector>

namespace kelvane::gui::item_models {

/**
 * Children that joined lists while a batch keeps their rows waiting, gathered into runs of
 * neighbours: each run is a place in one list and the children that now fill it, in the list's
 * order. A child that arrives right after the run before it (as an undo puts a deletion's shapes
 * back, from the bottom of the list up) or right in front of it joins that run; any other starts
 * a run of its own.
 *
 * Each child's place is the one its list gave when it arrived. Played back in the order they
 * came, every run lands where it belongs, as long as the rows change in no other way meanwhile:
 * a model announces the runs before any other change of its rows.
 */
template <class Parent, class Child>
class ArrivalRuns
{
public:
    struct Run
    {
        Parent parent;
        /// The place in the list of the first child of the run.
        int first;
        std::deque<Child> children;
    };

    void add(Parent parent, int index, Child child)
    {
        if ( !runs.empty() && runs.back().parent == parent )
        {
            Run& last = runs.back();
            if ( index == last.first + int(last.children.size()) )
            {
                last.children.push_back(child);
                return;
            }
            if ( index == last.first )
            {
                last.children.push_front(child);
                return;
            }
        }
        runs.push_back({parent, index, {child}});
    }

    bool empty() const { return runs.empty(); }

    /// The runs in the order they came; none are left.
    std::vector<Run> take() { return std::exchange(runs, {}); }

private:
    std::vector<Run> runs;
};

} // namespace kelvane::gui::item_models
