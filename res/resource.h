#pragma once
#define IDI_KUPDATE 1
