// Every object kind's tests, bound and surface, for the drivers that visit
// the kinds in the program's order.
#pragma once

#include "tracer/box.h"
#include "tracer/cone.h"
#include "tracer/cylinder.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/triangle.h"
