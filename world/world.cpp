// Subsystem 1: world model and persistence.
