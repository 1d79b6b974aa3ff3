#pragma once
// Fills the plug-in class table with the classes the program ships, so that
// config.xml can name them. Called once at start, before the first host exists.
//
// A class already in the table under one of these names stays: an application (or a
// test) that registers its own class under a shipped name before the program starts
// gets its own.
#include <string>
#include <vector>

void registerTanwickClasses();

// The names of every class the desktop program ships (it always has a notification
// centre), for the bundle checker.
std::vector<std::string> tanwickClassNames();
