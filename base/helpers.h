// Number, text and angle helpers of the plug-in base. They keep no state.
#pragma once


// The host's constrain angle in degrees; 0 when the host does not give it.
double constrainAngle();
