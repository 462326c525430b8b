"""The editor's classes as registered from their meta-objects."""

import model_test
from model_test import model, io
from model_test.model import shapes, assets


def test_names_and_scopes():
    assert model_test.__detail.AnimatedPropertyBezier.__name__ == "AnimatedPropertyBezier"
    assert io.KelvaneFormat.__name__ == "KelvaneFormat"
    assert issubclass(shapes.Layer, shapes.Group) and issubclass(shapes.Group, shapes.ShapeElement)
    assert issubclass(model.Composition, model.VisualNode) and issubclass(model.Composition, assets.AssetBase)
    assert issubclass(assets.NamedColor, assets.BrushStyle) and issubclass(assets.Asset, assets.AssetBase)
    assert issubclass(shapes.Trim, shapes.PathModifier) and issubclass(shapes.Modifier, shapes.ShapeElement)


def test_class_infos():
    assert shapes.Fill.__classinfo__ == {"fill_rule": "property Rule"}
    assert list(shapes.Stroke.__classinfo__.items()) == [
        ("width", "property animated float"), ("cap", "property Cap"),
        ("join", "property Join"), ("miter_limit", "property float"),
    ]
    # Classes without class infos of their own find those of a Python base.
    assert "__classinfo__" not in shapes.PathModifier.__dict__
    assert shapes.PathModifier.__classinfo__ is model.VisualNode.__classinfo__


def test_enumerations():
    assert shapes.Stroke.Cap.RoundCap.value == 32 and shapes.Stroke.Join.BevelJoin.value == 64
    assert not hasattr(shapes.Stroke, "RoundCap")
    assert io.ImportExport.Direction.Export.value == 1
    assert list(shapes.Fill.Rule.__members__) == ["NonZero", "EvenOdd"]
    assert [m.value for m in assets.Gradient.GradientType.__members__.values()] == [1, 2, 3]
    assert [m.value for m in shapes.PolyStar.StarType.__members__.values()] == [1, 2]
    for cls, name in [(model.MaskSettings, "MaskMode"), (shapes.Trim, "MultipleShapes"), (shapes.ZigZag, "Style")]:
        assert not hasattr(cls, name), name


def test_own_members_only():
    own = shapes.Layer.__dict__
    for name in ["opacity", "shapes", "transform", "auto_orient"]:
        assert name not in own, name
    assert "objectName" not in model.Document.__dict__


def test_property_writes_are_undoable():
    document, fill = model_test.document_with_fill()
    assert type(fill) is shapes.Fill
    assert fill.fill_rule == shapes.Fill.Rule.NonZero.value
    before = model_test.undo_count(document)
    fill.fill_rule = shapes.Fill.Rule.EvenOdd.value
    assert fill.fill_rule == 0
    assert model_test.undo_count(document) == before + 1
    model_test.undo(document)
    assert fill.fill_rule == 1
