// The game library is built from src/game; this keeps the target valid before it has sources.
