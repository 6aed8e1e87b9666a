#pragma once
// The block encoder and the sprite pictures (sample/) as the tests use them.
#include "sample/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
