#pragma once
// What every collector may ask of whoever runs it, beside handing over its lines:
// whether to go on, and a moment for a window to repaint and take input. Each
// program's own Host (flvpicker/host.h, clipharvest/host.h, reelgather/host.h)
// derives from this one and adds the boxes or progress that program writes. A
// command-line run never stops a collector early and has nothing to repaint, so
// both have defaults.

namespace collect {

class Host {
public:
    virtual ~Host() = default;
    // True once the run must end: the window is closing or gone. A collector checks
    // it before each step, so that nothing is written after it turns true.
    virtual bool stopRequested() const { return false; }
    // Lets a window that runs the collector on its own thread repaint and handle
    // pending input.
    virtual void yield() {}
};

}  // namespace collect
