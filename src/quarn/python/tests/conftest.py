"""Shared fixtures: small meshes given as numpy arrays."""
import numpy as np
import pytest

import quarn


def grid_arrays(columns, rows):
    """Returns (points, triangles) of a grid of columns x rows unit squares
    of the plane, each cut into two triangles along the diagonal from its
    lower left corner; vertex (i, j) is j * (columns + 1) + i."""
    i, j = np.meshgrid(np.arange(columns + 1), np.arange(rows + 1))
    points = np.column_stack([i.ravel(), j.ravel()]).astype(np.float64)
    row = columns + 1
    corners = (np.arange(rows)[:, None] * row + np.arange(columns)).ravel()
    triangles = np.concatenate([
        np.column_stack([corners, corners + 1, corners + row + 1]),
        np.column_stack([corners, corners + row + 1, corners + row]),
    ]).astype(np.int64)
    return points, triangles


def cube_arrays():
    """Returns (points, tetrahedra) of the unit cube cut into five
    tetrahedra: four corner tetrahedra around a central one."""
    points = np.array([[x, y, z] for z in (0, 1) for y in (0, 1)
                       for x in (0, 1)], dtype=np.float64)
    tetrahedra = np.array([[0, 1, 2, 4], [1, 3, 2, 7], [1, 4, 5, 7],
                           [2, 4, 7, 6], [1, 2, 4, 7]])
    return points, tetrahedra


@pytest.fixture
def grid():
    return grid_arrays


@pytest.fixture
def square_surface():
    """A 2D triangulated surface of 2 x 1 unit squares."""
    return quarn.surface(*grid_arrays(2, 1))
