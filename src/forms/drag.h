#pragma once

// The moments of a drag that a control's drag-over event reports, and whether a control
// starts a drag of its own when the user presses and moves.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMode { dmManual, dmAutomatic };
