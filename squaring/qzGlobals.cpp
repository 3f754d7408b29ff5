/*
 * Defines theGlobals and its resets. resetToolState clears the lists, extra points and tool
 * values, and resetAllToolState also restores the tool metrics and switches.
 */
#include "squaring/qzGlobals.h"

qzGlobals theGlobals;

void qzGlobals::clearToolLists()
{
    // The second flag is left as it is.
    toolFlags[0] = false;
    toolFlags[2] = false;
    toolFlags[3] = false;
    toolFlags[4] = false;
    for (auto& list : pointLists)
    {
        list.clear();
    }
    // Dropping the shared pointers deletes each object that no other copied list still holds.
    ownedObjects.clear();
}

void qzGlobals::resetToolState()
{
    clearToolLists();
    resetExtraPoints();
    resetToolValues();
}

void qzGlobals::resetAllToolState()
{
    clearToolLists();
    resetExtraPoints();
    resetToolMetrics();
    resetToolValues();
    resetToolSwitches();
}

void qzGlobals::resetExtraPoints()
{
    extraPoints.fill(hdi::core::ArtboardPoint(0.0, 0.0));
}

void qzGlobals::resetToolMetrics()
{
    toolMetrics.reals = {0.25, 2.0, 6.0, 24.0, 18.0, 24.0};
    toolMetrics.flags.fill(false);
}

void qzGlobals::resetToolValues()
{
    toolValues = ToolValues{};
    // Every value starts at zero except this one short.
    toolValues.shorts[1] = 3;
}

void qzGlobals::resetToolSwitches()
{
    toolSwitches = ToolSwitches{};
}

void emptyFunctionA() {}

void emptyFunctionB() {}
