#version 330 core
// The first file of every stage of every program: the language version, and
// nothing after it that a stage could not take.
