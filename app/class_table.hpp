#pragma once
// Fills the plug-in class table with the classes the program ships, so that
// config.xml can name them. Called once at start, before the first host exists.
void registerTanwickClasses();
