// Run as a script only by a page that may load the container's files.
window.probeRan = true;
