// Nothing: the deliverable takes all of its code from its static core.
